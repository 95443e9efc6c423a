/*
 * Finds files by name, reads them whole and replaces them atomically through one shared object.
 * Lookups pass from fullPathForFilename or isFileExist into search, which answers from a memo
 * before it tries the folders. The memo and the folder index describe the disk as last seen, so
 * the setters that alter the search and a write into a searched folder must drop them through
 * forgetSearches. Reads end in readRegularFile, which accepts regular files only. Writes go to a
 * temporary file that is renamed over the target, so a reader sees either the old content or the
 * new.
 */
#include "engine/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace tvo {

namespace {

// stat follows symbolic links, so a link to a regular file counts. A stat failure of any kind
// reads as "no such file".
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty dir returns the name unchanged, which the system then takes relative to the working
// directory. "a" and "a/" both give "a/b" for the name "b".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Takes group and other bits off a file or directory of ours that has them.
void makePrivate(const std::string& path, mode_t keep) {
    struct stat st {};
    // lstat looks at a link itself, so a symbolic link fails the type test below and chmod, which
    // would follow it, is not reached. Entries owned by another user are left alone.
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    // With keep 0700, a file at 0644 becomes 0600 and a directory at 0755 becomes 0700; the
    // owner's own bits stay as they were.
    if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & keep);
}

// write may take fewer bytes than asked, so the loop moves on by what was accepted until nothing
// is left. On false, errno still holds the cause and part of the data may already be in the file.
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
    // The trailing slash matters to the prefix test in search: with "/pack/" a path such as
    // "/pack2/x" is not taken to be inside the pack. Relative search paths are joined to the root
    // at lookup time, so the two may be set in either order.
    m_root = withSlash(dir);
    m_lookupCache.clear();
    forgetSearches();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    m_lookupCache.clear();
    forgetSearches();
}

void FileUtils::addSearchPath(const std::string& path) {
    m_searchPaths.push_back(path);
    m_lookupCache.clear();
    forgetSearches();
}

std::string FileUtils::search(const std::string& name) const {
    if (name.empty()) return "";
    // Names found or not found are remembered until the search set-up changes or a file is written
    // into a folder searched, so asking again costs no system call. Absolute paths are remembered
    // only inside the resource pack, which nothing else changes while the game runs.
    const bool absolute = name.front() == '/';
    // An absolute path outside the pack is checked on disk at each call, because its file may come
    // or go without forgetSearches being told.
    if (absolute && (m_root.empty() || name.compare(0, m_root.size(), m_root) != 0))
        return isRegularFile(name) ? name : "";
    auto memo = m_searchMemo.find(name);
    if (memo != m_searchMemo.end()) return memo->second;
    std::string found = absolute ? (isRegularFile(name) ? name : "") : searchFolders(name);
    m_searchMemo.emplace(name, found);
    return found;
}

// Gives the folders in order of precedence: the search paths as listed, then the root. The first
// folder holding a name wins, so both branches of searchFolders depend on this order.
std::vector<std::string> FileUtils::searchDirs() const {
    std::vector<std::string> dirs;
    for (const auto& sp : m_searchPaths) dirs.push_back((!sp.empty() && sp.front() == '/') ? sp : joinPath(m_root, sp));
    if (!m_root.empty()) dirs.push_back(m_root);
    return dirs;
}

void FileUtils::buildFolderIndex() const {
    m_folderIndex.clear();
    for (const std::string& dir : searchDirs()) {
        std::unordered_set<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* entry = ::readdir(d)) {
                // The type in the directory entry saves a stat for each plain file. Links, and
                // entries whose file system reports no type, still need one.
                if (entry->d_type == DT_REG || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                                isRegularFile(joinPath(dir, entry->d_name))))
                    names.insert(entry->d_name);
            }
            ::closedir(d);
        }
        // A folder that cannot be opened is kept with an empty set, so it matches no name and is
        // not listed again until the index is dropped.
        m_folderIndex.emplace_back(dir, std::move(names));
    }
    m_indexed = true;
}

std::string FileUtils::searchFolders(const std::string& name) const {
    if (name.find('/') == std::string::npos) {
        // A bare name: one listing of each folder answers every such name, found or not.
        if (!m_indexed) buildFolderIndex();
        for (const auto& [dir, names] : m_folderIndex)
            if (names.count(name)) return joinPath(dir, name);
        return "";
    }
    // The index holds only the names directly inside each folder, so a name with a sub-folder,
    // such as "ui/a.png", is tried on disk folder by folder.
    for (const std::string& dir : searchDirs()) {
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (m_requestedSet.insert(name).second) m_requested.push_back(name);
    auto cached = m_lookupCache.find(name);
    if (cached != m_lookupCache.end()) return cached->second;
    std::string found = search(name);
    if (found.empty()) {
        // The insert succeeds only the first time, which limits the log to one line per missing
        // name.
        if (m_missing.insert(name).second) log("FILE: not found in the search paths: '%s'", name.c_str());
        return "";
    }
    // Only found names enter this cache. A missing one goes back through search, so it can be
    // found once a write has dropped the memo.
    m_lookupCache.emplace(name, found);
    return found;
}

// Leaves m_lookupCache alone, as it holds only names that were found; the callers that change the
// root or the search paths clear it themselves.
void FileUtils::forgetSearches() {
    m_searchMemo.clear();
    m_folderIndex.clear();
    m_indexed = false;
}

bool FileUtils::isFileExist(const std::string& name) const { return !search(name).empty(); }

bool FileUtils::makePrivateDirectory(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no directory given";
        return false;
    }
    // Each missing part is made 0700 as it is created (create_directories would use 0777 less the
    // umask, readable by everyone for a moment at least).
    struct stat existing {};
    const bool exists = ::stat(dir.c_str(), &existing) == 0;
    std::filesystem::path path(dir);
    std::filesystem::path part;
    // An existing directory skips the loop by walking an empty path. Otherwise "/a/b/" yields "/",
    // "a", "b" and an empty last piece; the first and last need no mkdir.
    for (const auto& piece : exists ? std::filesystem::path() : path) {
        part /= piece;
        if (piece.empty() || piece == "/") continue;
        // EEXIST is accepted because a parent is often there already. Whether the final path
        // really is a directory is settled by the stat below.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create '" + part.string() + "': " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "'" + dir + "' is not a directory";
        return false;
    }
    makePrivate(dir, 0700);
    return true;
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        m_writable.clear();
        return true;
    }
    std::string error;
    if (!makePrivateDirectory(dir, error)) {
        log("FILE: cannot use the writable directory: %s", error.c_str());
        return false;
    }
    // Files an older build left readable by others (the settings hold the device's push id) are
    // tightened too; the game keeps no sub-folders there.
    std::error_code ec;
    // With the error code passed in, a directory that cannot be opened gives an empty loop instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) makePrivate(entry.path().string(), 0700);
    m_writable = withSlash(dir);
    return true;
}

bool FileUtils::getContents(const std::string& path, std::string& out) {
    out.clear();
    // An absolute path skips the search, and with it the request log.
    std::string full = (!path.empty() && path.front() == '/') ? path : fullPathForFilename(path);
    if (full.empty()) return false;
    return readRegularFile(full, out);
}

bool FileUtils::readRegularFile(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the type test
    // that follows then turns the pipe away.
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
    // Data gathers in a local string, so a failure halfway leaves out empty rather than partly
    // filled.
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
        // The size is tested again while reading because the file may have grown since fstat.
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
    // An empty file and a failed read both come back as an empty vector; callers that must tell
    // them apart need getContents.
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t len, std::string* error) {
    auto fail = [&](const char* what, const std::string& file, int err) {
        std::string text = std::string(what) + " '" + file + "': " + std::strerror(err);
        if (error)
            *error = std::move(text);
        else
            log("FILE: %s", text.c_str());
        return false;
    };
    std::filesystem::path target(path);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Sharing the target's directory keeps both names on one file system, which rename needs in
    // order to replace the target in one step.
    std::string temp = path + ".tmp";
    // A temporary file left behind by a kill may carry a wider mode: O_TRUNC would keep it.
    ::unlink(temp.c_str());
    // O_EXCL guarantees a newly created file, so the 0600 mode applies.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot create", temp, errno);
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), len) && (!m_durable || ::fsync(fd) == 0);
    // Saved at once, since close and unlink may overwrite errno. A failed close also counts as a
    // failed write, but an earlier error keeps its own cause.
    int savedErrno = errno;
    if (::close(fd) != 0) {
        if (ok) savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail("cannot write", temp, savedErrno);
    }
    // A name not found before may exist now, when the file lies in a folder searched.
    for (const std::string& searched : searchDirs()) {
        // The slash stops "/data" from matching "/database/x".
        const std::string prefix = withSlash(searched);
        if (path.compare(0, prefix.size(), prefix) == 0) {
            forgetSearches();
            break;
        }
    }
    if (m_beforeRename && !m_beforeRename(temp)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ::unlink(temp.c_str());
        return fail("cannot replace", path, savedErrno);
    }
    if (m_durable) {
        // Make the rename itself durable.
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    if (m_fileReplaced) m_fileReplaced(path);
    return true;
}

// Clearing the missing names also lets each of them be logged again.
void FileUtils::clearRequestLog() {
    m_requested.clear();
    m_requestedSet.clear();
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
    forgetSearches();
    clearRequestLog();
    m_beforeRename = nullptr;
    m_durable = true;
}

}  // namespace tvo
