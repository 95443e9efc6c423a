#include "server/NonceGuard.h"

#include <functional>

#include "server/Store.h"

namespace svc {

NonceGuard::Result NonceGuard::use(const std::string& nonce, int64_t expires, int64_t now) {
    if (store_) {
        Outcome o = store_->useNonce(nonce, expires);
        return o == Outcome::Ok ? Result::Fresh : o == Outcome::Stale ? Result::Replayed : Result::Failed;
    }
    Shard& shard = shards_[std::hash<std::string>{}(nonce) % shards_.size()];
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (now >= shard.nextSweep) {
        for (auto it = shard.seen.begin(); it != shard.seen.end();)
            it = it->second < now ? shard.seen.erase(it) : std::next(it);
        shard.nextSweep = now + 10;
    }
    auto [it, inserted] = shard.seen.emplace(nonce, expires);
    if (!inserted) {
        if (it->second >= now) return Result::Replayed;
        it->second = expires;
    }
    return Result::Fresh;
}

}  // namespace svc
