#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace tvo {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool writeAll(int fd, const uint8_t* p, size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, p, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        len -= size_t(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    m_root = withSlash(dir);
    m_lookupCache.clear();
    m_searchMemo.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    m_lookupCache.clear();
    m_searchMemo.clear();
}

void FileUtils::addSearchPath(const std::string& path) {
    m_searchPaths.push_back(path);
    m_lookupCache.clear();
    m_searchMemo.clear();
}

std::string FileUtils::search(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    // Names found or not found are remembered until the search set-up changes or we write a file, so
    // asking again costs no system call.
    auto memo = m_searchMemo.find(name);
    if (memo != m_searchMemo.end()) return memo->second;
    std::string found = searchFolders(name);
    m_searchMemo.emplace(name, found);
    return found;
}

std::string FileUtils::searchFolders(const std::string& name) const {
    for (const auto& sp : m_searchPaths) {
        std::string dir = (!sp.empty() && sp.front() == '/') ? sp : joinPath(m_root, sp);
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    if (!m_root.empty()) {
        std::string candidate = joinPath(m_root, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    m_requested.push_back(name);
    auto cached = m_lookupCache.find(name);
    if (cached != m_lookupCache.end()) return cached->second;
    std::string found = search(name);
    if (found.empty()) {
        if (m_missing.insert(name).second) log("FILE: not found in the search paths: '%s'", name.c_str());
        return "";
    }
    m_lookupCache.emplace(name, found);
    return found;
}

bool FileUtils::isFileExist(const std::string& name) const { return !search(name).empty(); }

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        m_writable.clear();
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        log("FILE: cannot create the writable directory '%s': %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    m_writable = withSlash(dir);
    return true;
}

bool FileUtils::getContents(const std::string& path, std::string& out) {
    out.clear();
    std::string full = (!path.empty() && path.front() == '/') ? path : fullPathForFilename(path);
    if (full.empty()) return false;
    return readRegularFile(full, out);
}

bool FileUtils::readRegularFile(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        log("FILE: cannot open '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        log("FILE: '%s' is not a regular file", path.c_str());
        ::close(fd);
        return false;
    }
    if (size_t(st.st_size) > maxBytes) {
        log("FILE: '%s' is larger than %zu bytes", path.c_str(), maxBytes);
        ::close(fd);
        return false;
    }
    std::string data;
    data.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log("FILE: cannot read '%s': %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (data.size() + size_t(n) > maxBytes) {
            log("FILE: '%s' is larger than %zu bytes", path.c_str(), maxBytes);
            ::close(fd);
            return false;
        }
        data.append(buf, size_t(n));
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path) {
    std::string s;
    if (!getContents(path, s)) return {};
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t len) {
    std::filesystem::path target(path);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        log("FILE: cannot create '%s': %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), len) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        log("FILE: cannot write '%s': %s", temp.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    m_searchMemo.clear();  // a name not found before may exist now
    if (m_beforeRename && !m_beforeRename(temp)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        log("FILE: cannot replace '%s': %s", path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (m_fileReplaced) m_fileReplaced(path);
    return true;
}

void FileUtils::clearRequestLog() {
    m_requested.clear();
    m_missing.clear();
}

void FileUtils::setBeforeRenameHookForTests(std::function<bool(const std::string&)> hook) {
    m_beforeRename = std::move(hook);
}

void FileUtils::setFileReplacedHook(std::function<void(const std::string&)> hook) { m_fileReplaced = std::move(hook); }

void FileUtils::reset() {
    m_root.clear();
    m_searchPaths.clear();
    m_writable.clear();
    m_lookupCache.clear();
    m_searchMemo.clear();
    clearRequestLog();
    m_beforeRename = nullptr;
}

}  // namespace tvo
