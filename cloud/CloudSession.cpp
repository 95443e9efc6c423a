// The token file holds the token and nothing else. It is written through a temporary file created
// with mode 0600 (never wider, whatever the umask), synced and renamed over the old one, so a crash
// leaves the old token or the new one. The token is cached in memory together with the directory it
// was read from; a different writable directory (a test simulating a new device) reads again.
#include "cloud/CloudSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo::cloud {

namespace {

// Bounds both isTokenText and the file read, so a token that was stored is never too long to be
// read back.
constexpr size_t kMaxTokenBytes = 512;

// loaded tells "read, and there was no token" from "not read yet", so a signed-out player does not
// cause a file read on each call.
struct Cache {
    bool loaded = false;
    std::string dir;
    std::string token;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Adds no separator, so dir must end in one: "/data/" gives "/data/cloud_session".
std::string filePath(const std::string& dir) { return dir.empty() ? std::string() : dir + CloudSession::kFileName; }

// write may take only part of the data: if 60 of 100 bytes go out, the next round sends the
// remaining 40. A result of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A rename or unlink survives a power loss only once the directory itself is synced. A failure
// here is ignored, as the change is already visible.
void syncDirectory(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

bool writeTokenFile(const std::string& dir, const std::string& token) {
    const std::string path = filePath(dir);
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());  // a left-over temporary could carry a wider mode
    // O_EXCL refuses a file or link that already has this name, so the token goes into a newly
    // created file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        tvo::log("CLOUD: cannot create the session file: %s", std::strerror(errno));
        return false;
    }
    // fchmod restores owner bits the umask may have removed. The fsync must precede the rename, or
    // the final name could point at data that never reached the disk.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, token) && ::fsync(fd) == 0;
    // close can report a late write error, which must also prevent the rename.
    if (::close(fd) != 0) ok = false;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        tvo::log("CLOUD: cannot write the session file: %s", std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

std::string readTokenFile(const std::string& dir) {
    const std::string path = filePath(dir);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st {};
    std::string token;
    // The size is checked before the buffer is allocated; an empty or oversized file leaves the
    // token empty, which reads as signed out.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= kMaxTokenBytes) {
        if (st.st_mode & 077) ::fchmod(fd, 0600);
        token.resize(size_t(st.st_size));
        ssize_t n = ::read(fd, token.data(), token.size());
        token.resize(n > 0 ? size_t(n) : 0);
    }
    ::close(fd);
    if (!CloudSession::isTokenText(token)) {
        if (!token.empty()) tvo::log("CLOUD: ignoring a malformed session file");
        return {};
    }
    return token;
}

// The single way to the cached token: it reads the file on first use and again after the writable
// directory changes.
Cache& current() {
    Cache& c = cache();
    const std::string dir = tvo::FileUtils::getInstance()->getWritablePath();
    if (!c.loaded || c.dir != dir) {
        c.loaded = true;
        c.dir = dir;
        c.token = dir.empty() ? std::string() : readTokenFile(dir);
    }
    return c;
}

}  // namespace

// Line breaks and spaces are excluded, so a token cannot end its header line early.
bool CloudSession::isTokenText(const std::string& text) {
    if (text.empty() || text.size() > kMaxTokenBytes) return false;
    for (char ch : text) {
        const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '-' ||
                        ch == '.' || ch == '_' || ch == '~' || ch == '+' || ch == '/' || ch == '=';
        if (!ok) return false;
    }
    return true;
}

// The reference is to the cache itself; a later store, clear or reload changes the text behind it.
const std::string& CloudSession::token() { return current().token; }

bool CloudSession::store(const std::string& token) {
    if (!isTokenText(token)) {
        tvo::log("CLOUD: the service answered a malformed session token; not stored");
        return false;
    }
    // Loading first settles c.dir; otherwise the next token() would read the file and overwrite
    // the token set here.
    Cache& c = current();
    c.token = token;
    if (c.dir.empty()) {
        tvo::log("CLOUD: no writable directory; the session lasts until the game ends");
        return false;
    }
    return writeTokenFile(c.dir, token);
}

void CloudSession::clear() {
    Cache& c = current();
    c.token.clear();
    if (c.dir.empty()) return;
    // When there was no file to remove, the directory has not changed and needs no sync.
    if (::unlink(filePath(c.dir).c_str()) == 0) syncDirectory(c.dir);
}

void CloudSession::forgetCachedForTesting() { cache().loaded = false; }

}  // namespace tvo::cloud
