// Read-only files of --static (and the web build of --web under /play/): the file at the request's
// path under its folder, nothing else (no listings, no path outside the folder, symbolic links
// included). Every answer carries a strong ETag and asks the browser to revalidate, a matching
// If-None-Match answers 304, and a fresh FILE.br or FILE.gz beside FILE is sent instead of it when
// the request accepts that coding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "server/ApiCall.h"
#include "server/StaticFileRules.h"

namespace svc {

namespace {

// Opens `root + relative` when it is a regular file whose real path stays under `root`.
bool openContained(const std::string& root, const std::string& relative, int& fd, struct stat& st) {
    char resolved[PATH_MAX];
    std::string path = root + relative;
    if (!realpath(path.c_str(), resolved)) return false;
    std::string real = resolved;
    if (real.compare(0, root.size() + 1, root + "/") != 0) return false;
    fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

bool notOlder(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec);
}

}  // namespace

void Api::serveStatic(Call& call) {
    const Request& request = call.request;
    const std::vector<std::string>& segments = request.parsed.segments;
    const bool underPlay = !segments.empty() && segments[0] == "play";
    // /play/ comes from --web when given, else from the play/ folder of --static like any other path.
    const bool fromWeb = underPlay && !m_config.webRoot.empty();
    const std::string& root = fromWeb ? m_config.webRoot : m_config.staticRoot;
    if (root.empty()) return call.fail(Failure::NotFound, "no such call");
    if (request.method != "GET" && request.method != "HEAD") return call.fail(Failure::MethodNotAllowed);
    std::string relative;
    for (size_t i = fromWeb ? 1 : 0; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos)
            return call.fail(Failure::NotFound);
        relative += "/" + segment;
    }
    // /play/ is the game's page; /play without the slash would resolve the page's relative addresses
    // (torvalo.js ...) against the site's root, so it is sent to /play/.
    const bool playPage = underPlay && segments.size() == 1;
    if (playPage) relative += "/index.html";
    if (relative.empty()) return call.fail(Failure::NotFound);
    int fd = -1;
    struct stat st {};
    if (!openContained(root, relative, fd, st)) return call.fail(Failure::NotFound);
    size_t queryStart = request.target.find('?');
    std::string path = request.target.substr(0, queryStart);
    if (playPage && path.back() != '/') {
        close(fd);
        Response r;
        r.status = 301;
        r.contentType.clear();
        r.headers.emplace_back("Location",
                               "/play/" + (queryStart == std::string::npos ? std::string()
                                                                           : request.target.substr(queryStart)));
        return call.reply(std::move(r));
    }

    // A compressed copy counts only when it is not older than the file: an older one is left over
    // from an earlier build.
    struct Coding {
        const char* name;
        const char* suffix;
    };
    static const Coding codings[] = {{"br", ".br"}, {"gzip", ".gz"}};
    const std::string* acceptEncoding = request.header("accept-encoding");
    bool hasCopies = false;
    const char* chosen = nullptr;
    int sendFd = fd;
    struct stat sendSt = st;
    for (const Coding& coding : codings) {
        int copyFd = -1;
        struct stat copySt {};
        if (!openContained(root, relative + coding.suffix, copyFd, copySt)) continue;
        hasCopies = true;
        if (!chosen && notOlder(copySt, st) && acceptsEncoding(acceptEncoding, coding.name)) {
            chosen = coding.name;
            sendFd = copyFd;
            sendSt = copySt;
        } else {
            close(copyFd);
        }
    }
    if (sendFd != fd) close(fd);

    Response r;
    std::string tag = m_tags.tagOf(sendFd, sendSt);
    if (!tag.empty()) r.headers.emplace_back("ETag", tag);
    // The build's names carry no version, so every file is revalidated: one small 304 each when
    // nothing changed, the new bytes at once when something did.
    r.headers.emplace_back("Cache-Control", "no-cache");
    if (hasCopies) r.headers.emplace_back("Vary", "Accept-Encoding");
    if (chosen) r.headers.emplace_back("Content-Encoding", chosen);
    if (matchesEntityTag(request.header("if-none-match"), tag)) {
        close(sendFd);
        r.status = 304;
        r.contentType.clear();
        return call.reply(std::move(r));
    }
    r.contentType = contentTypeOf(relative);
    r.fileFd = sendFd;
    r.fileSize = static_cast<uint64_t>(sendSt.st_size);
    call.reply(std::move(r));
}

}  // namespace svc
