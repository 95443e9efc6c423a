// Read-only files of --static: the file at the request's path under the root, nothing else (no
// listings, no path outside the root, symbolic links included).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "server/ApiCall.h"

namespace svc {

namespace {

const char* contentTypeOf(const std::string& path) {
    struct Kind {
        const char* suffix;
        const char* type;
    };
    static const Kind kinds[] = {{".png", "image/png"},
                                 {".jpg", "image/jpeg"},
                                 {".jpeg", "image/jpeg"},
                                 {".json", "application/json"},
                                 {".txt", "text/plain; charset=utf-8"},
                                 {".html", "text/html; charset=utf-8"},
                                 {".xml", "application/xml"}};
    for (const Kind& k : kinds) {
        size_t n = std::strlen(k.suffix);
        if (path.size() >= n && path.compare(path.size() - n, n, k.suffix) == 0) return k.type;
    }
    return "application/octet-stream";
}

}  // namespace

void Api::serveStatic(Call& call) {
    const Request& request = call.request;
    if (m_config.staticRoot.empty()) return call.fail(Failure::NotFound, "no such call");
    if (request.method != "GET" && request.method != "HEAD") return call.fail(Failure::MethodNotAllowed);
    std::string relative;
    for (const std::string& segment : request.parsed.segments) {
        if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos)
            return call.fail(Failure::NotFound);
        relative += "/" + segment;
    }
    if (relative.empty()) return call.fail(Failure::NotFound);
    // Resolve symbolic links and require the result to stay under the root.
    char resolved[PATH_MAX];
    std::string path = m_config.staticRoot + relative;
    if (!realpath(path.c_str(), resolved)) return call.fail(Failure::NotFound);
    std::string real = resolved;
    if (real.compare(0, m_config.staticRoot.size() + 1, m_config.staticRoot + "/") != 0)
        return call.fail(Failure::NotFound);
    int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        return call.fail(Failure::NotFound);
    }
    Response r;
    r.contentType = contentTypeOf(real);
    r.fileFd = fd;
    r.fileSize = static_cast<uint64_t>(st.st_size);
    call.reply(std::move(r));
}

}  // namespace svc
