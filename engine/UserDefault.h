// The settings store: typed values under string keys, kept in "UserDefault.json" in the writable
// directory.
//
// Writes are visible to reads at once. The file is rewritten atomically (temporary file, fsync,
// rename, fsync of the directory) by flushIfDirty(), which the director calls at the end of every
// frame, and by flush() on background and exit; a kill at any moment leaves the old file or the
// new one (the fsyncs only with FileUtils' durable writes, on unless a throw-away directory turns them
// off). A store whose text is what the file already holds is not written again. A write that fails (a
// full disk) is logged once and tried again at the end of later frames with a growing gap (1, 2, 4 ...
// up to 256 frames), and at once by flush(), which the host calls on background and exit. A missing,
// unreadable or corrupt file reads as an empty store and is logged; a corrupt
// file is kept beside the new one as "UserDefault.json.corrupt" for inspection.
//
// Reading a key with a getter of another type converts:
//   bool    <- int/double: value != 0; string: "true"/"yes" (any case) or a number != 0 (atoi).
//   int     <- bool: 0/1; double: truncated toward zero, clamped to the int range;
//              string: its leading integer like atoi ("12abc" -> 12, "abc" -> 0).
//   float / double <- bool: 0/1; int: the number; string: its leading number like atof.
//   string  <- bool: "true"/"false"; int: decimal; double: shortest text that reads back the same.
// The default is returned only when the key is absent.
//
// Every value reads back after a restart as it was written: an int as the int, a double (and so a
// float) as the same double, a string byte for byte. On disk a bool is a JSON bool, an int a JSON
// number, a double a JSON number in its shortest exact text, a string a JSON string. What plain JSON
// would give back differently is listed under the member "#types" (reserved: no key of that name is
// stored): an integral double ("double"), infinity and NaN, kept as their text ("double"), and a
// string holding a NUL byte, kept as hexadecimal text ("hexstring"). A file without that member reads
// an integral number as an int and any other number as a double.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tvo {

class UserDefault {
public:
    using Value = std::variant<bool, int, double, std::string>;

    static UserDefault* getInstance();
    static const char* fileName() { return "UserDefault.json"; }

    bool getBoolForKey(const char* key, bool def = false);
    int getIntegerForKey(const char* key, int def = 0);
    float getFloatForKey(const char* key, float def = 0);
    double getDoubleForKey(const char* key, double def = 0);
    std::string getStringForKey(const char* key, const std::string& def = "");

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    bool hasKey(const char* key);
    void deleteValueForKey(const char* key);
    std::optional<Value> getValue(const char* key);
    // Every key and value, for dumps.
    const std::map<std::string, Value>& allValues();

    // Writes the file now (atomically). False when there is no writable directory or the write
    // failed (the first failure of a run of them is logged; the store stays dirty).
    bool flush();
    // flush() when something changed since the last successful write, unless a failed write asks
    // to wait some more frames first.
    bool flushIfDirty();
    bool isDirty() const { return m_dirty; }
    // Frames flushIfDirty still waits before it tries a failed write again (0 when none failed).
    int framesBeforeRetry() const { return m_retryIn; }
    static constexpr int kMaxRetryGapFrames = 256;

    // Re-reads the file from the current writable directory, dropping unsaved changes (tests use
    // it to simulate a restart).
    void reload();
    // Writes pending changes, then forgets everything; the next access loads the file of the
    // writable directory in force then.
    void reset();

    // The full path of the file ("" without a writable directory).
    std::string filePath() const;

private:
    UserDefault() = default;
    void ensureLoaded();
    void setValue(const char* key, Value value);

    std::map<std::string, Value> m_values;
    bool m_loaded = false;
    bool m_dirty = false;
    std::string m_loadedFrom;  // the file the values came from; flushes go there
    std::string m_written;     // the text last written there (no write when it would not change)
    int m_retryGap = 0;        // frames between two tries while writes fail
    int m_retryIn = 0;         // frames left before the next try
    int m_failedWrites = 0;    // in a row; the first is logged
};

}  // namespace tvo
