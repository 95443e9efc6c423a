#include "server/NonceGuard.h"

#include <functional>

namespace svc {

NonceGuard::Result NonceGuard::use(const std::string& nonce, int64_t expires, int64_t now) {
    Shard& shard = m_shards[std::hash<std::string>{}(nonce) % m_shards.size()];
    std::lock_guard<std::mutex> lock(shard.mutex);
    while (!shard.order.empty() && shard.order.front().first < now) {
        auto it = shard.seen.find(shard.order.front().second);
        if (it != shard.seen.end() && it->second == shard.order.front().first) shard.seen.erase(it);
        shard.order.pop_front();
    }
    auto [it, inserted] = shard.seen.emplace(nonce, expires);
    if (!inserted) {
        if (it->second >= now) return Result::Replayed;
        it->second = expires;
    }
    shard.order.emplace_back(expires, nonce);
    return Result::Fresh;
}

}  // namespace svc
