#include "server/EntityTags.h"

#include <sodium.h>
#include <unistd.h>

#include <vector>

#include "server/Text.h"

namespace svc {

namespace {

int64_t nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// 128 bits of BLAKE2b over the whole file, read from the descriptor without moving its offset.
std::string hashOf(int fd, uint64_t size) {
    crypto_generichash_state state;
    unsigned char digest[16];
    if (crypto_generichash_init(&state, nullptr, 0, sizeof digest) != 0) return "";
    std::vector<unsigned char> chunk(256 * 1024);
    uint64_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(done));
        if (n <= 0) return "";
        crypto_generichash_update(&state, chunk.data(), static_cast<unsigned long long>(n));
        done += static_cast<uint64_t>(n);
    }
    crypto_generichash_final(&state, digest, sizeof digest);
    return "\"" + toHex(digest, sizeof digest) + "\"";
}

}  // namespace

std::string EntityTags::tagOf(int fd, const struct stat& st) {
    const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    const Version now{static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim), ""};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_known.find(key);
        if (it != m_known.end() && it->second.size == now.size && it->second.mtimeNs == now.mtimeNs &&
            it->second.ctimeNs == now.ctimeNs)
            return it->second.tag;
    }
    // Hashed outside the lock: a big file must not hold up the other threads' look-ups.
    std::string tag = hashOf(fd, now.size);
    struct stat after {};
    // A file written while it was read gets a tag, but not a remembered one.
    if (tag.empty() || fstat(fd, &after) != 0 || static_cast<uint64_t>(after.st_size) != now.size ||
        nanoseconds(after.st_mtim) != now.mtimeNs || nanoseconds(after.st_ctim) != now.ctimeNs)
        return tag;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_known.size() >= kMaxEntries) m_known.clear();
    Version remembered = now;
    remembered.tag = tag;
    m_known[key] = std::move(remembered);
    return tag;
}

}  // namespace svc
