// File lookup and access: ordered search paths under a resource root, the writable directory,
// whole-file reads and atomic writes.
//
// Everything written in the writable directory is the player's alone: the directory is made (or
// tightened to) 0700 and every file writeFileAtomically makes is 0600, so no other user of the
// machine reads a credential kept there.
//
// Every distinct name given to fullPathForFilename is recorded in a request log (in the order first
// asked for, so it stops growing once every picture has been asked for), and the names that were
// not found in a separate set, so a test can check that no scene asked for a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tvo {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Where the resource pack lives. Search paths are relative to it; the root itself is searched
    // after them.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return m_root; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // The full path of a file: absolute paths pass through when the file exists; other names are
    // tried under each search path in order, then under the root. "" when not found (logged once
    // per name).
    std::string fullPathForFilename(const std::string& name);
    // The same search without recording or logging.
    bool isFileExist(const std::string& name) const;
    std::string lookupFullPath(const std::string& name) const { return search(name); }

    // The directory where the game may write (with a trailing "/"); created when set (0700), and
    // an existing one and the files in it lose any group and other permission bits.
    std::string getWritablePath() const { return m_writable; }
    bool setWritablePath(const std::string& dir);
    // Creates `dir` and its missing parents with mode 0700 and takes group and other bits off `dir`
    // itself; false with `error` set when it cannot.
    static bool makePrivateDirectory(const std::string& dir, std::string& error);

    // Whole-file reads. Relative names resolve through the search paths first. A path that is not a
    // regular file (a directory, a device) reads as missing, logged.
    bool getContents(const std::string& path, std::string& out);
    // Reads the regular file at `path` (no search) into `out`: false, logged, when it is missing,
    // not a regular file, larger than `maxBytes` or unreadable.
    static bool readRegularFile(const std::string& path, std::string& out, size_t maxBytes = size_t(1) << 30);
    std::vector<uint8_t> getDataFromFile(const std::string& path);

    // Writes through a temporary file in the same directory: write, fsync, rename over the target,
    // fsync of the directory. The new file has mode 0600. On any failure the old file is untouched
    // and false is returned; the cause goes to `error` when given, else to the log.
    [[nodiscard]] bool writeFileAtomically(const std::string& path, const void* data, size_t len,
                                           std::string* error = nullptr);

    // Durable writes (the default) fsync the file and its directory, so a power cut keeps what a
    // write returned for. A throw-away directory (the driver's, a test's) turns them off: the
    // write is still atomic against a kill, only not against a power cut.
    void setDurableWrites(bool durable) { m_durable = durable; }
    bool durableWrites() const { return m_durable; }

    // Request log: each name once, in the order first asked for.
    const std::vector<std::string>& requestedNames() const { return m_requested; }
    const std::set<std::string>& missingNames() const { return m_missing; }
    void clearRequestLog();

    // Test hook: called after the temporary file is written and synced, just before the rename.
    // Returning false abandons the write there, as a crash at that moment would (the temporary file
    // stays behind, the target is untouched, writeFileAtomically returns false).
    void setBeforeRenameHookForTests(std::function<bool(const std::string& tempPath)> hook);
    // Called after each writeFileAtomically that succeeded, with the replaced path: a front end
    // whose files only last once it flushes them itself (the browser's IndexedDB) flushes here.
    void setFileReplacedHook(std::function<void(const std::string& path)> hook);

    // Forgets search paths, root, writable path, the lookup cache and the request log.
    void reset();

private:
    FileUtils() = default;
    std::string search(const std::string& name) const;
    std::string searchFolders(const std::string& name) const;
    std::vector<std::string> searchDirs() const;
    void buildFolderIndex() const;
    void forgetSearches();

    std::string m_root;
    std::vector<std::string> m_searchPaths;
    std::string m_writable;
    std::map<std::string, std::string> m_lookupCache;                   // name -> full path (found names only)
    mutable std::unordered_map<std::string, std::string> m_searchMemo;  // name -> full path, "" when absent
    // Each search folder (then the root) with the regular files in it, listed once.
    mutable std::vector<std::pair<std::string, std::unordered_set<std::string>>> m_folderIndex;
    mutable bool m_indexed = false;
    std::vector<std::string> m_requested;
    std::unordered_set<std::string> m_requestedSet;
    std::set<std::string> m_missing;
    std::function<bool(const std::string&)> m_beforeRename;
    std::function<void(const std::string&)> m_fileReplaced;  // kept by reset(): the front end's wiring
    bool m_durable = true;
};

}  // namespace tvo
