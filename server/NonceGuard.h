// Remembers the nonce of every signed request in memory until its time stamp leaves the accepted
// window, so a captured request cannot be sent again. The Store keeps nonces here when its engine is
// opened by one process only (SqlDb::keepsNonces() is false); otherwise they live in the database.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace svc {

class NonceGuard {
public:
    enum class Result { Fresh, Replayed };
    // `expires`: Unix time after which the request's time stamp is outside the window anyway.
    Result use(const std::string& nonce, int64_t expires, int64_t now);

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, int64_t> seen;
        // Nonces in the order they came, with their expiry (nearly ascending), to forget them cheaply.
        std::deque<std::pair<int64_t, std::string>> order;
    };
    std::array<Shard, 16> m_shards;
};

}  // namespace svc
