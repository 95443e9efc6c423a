// Remembers the nonce of every signed request until its time stamp leaves the accepted window, so a
// captured request cannot be sent again. With PostgreSQL the nonces live in the shared database (every
// process must see them); with SQLite, a single process, they live in memory here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace svc {

class Store;

class NonceGuard {
public:
    explicit NonceGuard(Store* sharedStore) : store_(sharedStore) {}
    enum class Result { Fresh, Replayed, Failed };
    // `expires`: Unix time after which the request's time stamp is outside the window anyway.
    Result use(const std::string& nonce, int64_t expires, int64_t now);

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, int64_t> seen;
        // Nonces in the order they came, with their expiry (nearly ascending), to forget them cheaply.
        std::deque<std::pair<int64_t, std::string>> order;
    };
    Store* store_;
    std::array<Shard, 16> shards_;
};

}  // namespace svc
