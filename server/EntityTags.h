// Strong entity tags of the static files: a hash of the content, computed once per version of a file
// (its device, inode, size and change times) and kept, so that a rebuild which leaves a file's bytes
// as they were still answers 304 to a returning browser, and a changed file never keeps its old tag.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace svc {

class EntityTags {
public:
    // The quoted tag of the open file `fd` described by `st`; "" when it cannot be read.
    std::string tagOf(int fd, const struct stat& st);

private:
    struct Version {
        uint64_t size;
        int64_t mtimeNs;
        int64_t ctimeNs;
        std::string tag;
    };
    static constexpr size_t kMaxEntries = 4096;  // a bound on memory if the folder is large

    std::mutex m_mutex;
    std::map<std::pair<uint64_t, uint64_t>, Version> m_known;  // by (device, inode)
};

}  // namespace svc
