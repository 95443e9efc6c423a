/*
 * Keeps settings in a map that is loaded from one JSON file on first use and written back as a
 * whole. Setters and deletes change the map and mark it dirty; typed getters convert the stored
 * value with the helpers below. flush() turns the map into JSON text and hands it to the file
 * writer unless the file already holds it. reload() and flush() must agree on how types are
 * tagged, or a value would come back as another type.
 */
#include "engine/UserDefault.h"

#include <cJSON.h>

#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo {

namespace {

// The shortest text of a double that reads back as the same value.
std::string doubleText(double v) {
    // %g drops trailing zeros, so adding a digit at a time stops at the shortest form: 0.1 passes
    // at precision 6, 1234567 only at 7. NaN equals nothing, so its loop runs to the end and
    // leaves the NaN text.
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

int clampToInt(double v) {
    // NaN fails both range tests below, so it needs its own answer; casting it, or a value outside
    // the int range, would be undefined.
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);  // truncates toward zero
}

// Leading integer like atoi, without its undefined behaviour on overflow.
int leadingInt(const std::string& s) {
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

bool toBool(const UserDefault::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    if (auto* d = std::get_if<double>(&v)) return *d != 0;
    const auto& s = std::get<std::string>(v);
    // The whole string has to match one of the words; otherwise only the leading integer counts,
    // so "0.5" is false and "2x" is true.
    if (strcasecmp(s.c_str(), "true") == 0 || strcasecmp(s.c_str(), "yes") == 0) return true;
    return leadingInt(s) != 0;
}

int toInt(const UserDefault::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return clampToInt(*d);
    return leadingInt(std::get<std::string>(v));
}

double toDouble(const UserDefault::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::strtod(std::get<std::string>(v).c_str(), nullptr);
}

std::string toString(const UserDefault::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return doubleText(*d);
    return std::get<std::string>(v);
}

struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};

// Values that plain JSON cannot give back as they were stored are listed by key under this member:
// a double that is integral (JSON would read it as an int), infinity and NaN (kept as their text),
// and a string holding a NUL byte (kept as hexadecimal text).
constexpr const char* kTypesMember = "#types";
constexpr const char* kTypeDouble = "double";
constexpr const char* kTypeHexString = "hexstring";

// True for 3.0, false for 3.5, 3e9, infinity and NaN. reload() uses it to pick int and flush() to
// decide which doubles need a tag, so both must keep sharing one test.
bool fitsInt(double d) { return std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX); }

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses toHex() and also takes capital digits. On false `out` may hold the bytes decoded so
// far; reload() then stores the text as it stands.
bool fromHex(const char* text, std::string& out) {
    out.clear();
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    size_t len = std::strlen(text);
    if (len % 2) return false;
    for (size_t i = 0; i < len; i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi << 4 | lo);
    }
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    // Built on the first call and kept until the process ends. Its destruction writes nothing, so
    // changes have to be flushed before then.
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::filePath() const {
    std::string dir = FileUtils::getInstance()->getWritablePath();
    // Joined without a separator, so the writable path has to end in one.
    return dir.empty() ? std::string() : dir + fileName();
}

void UserDefault::ensureLoaded() {
    if (!m_loaded) reload();
}

void UserDefault::reload() {
    m_values.clear();
    m_written.clear();
    m_retryGap = m_retryIn = m_failedWrites = 0;
    m_dirty = false;
    // Set before the first early return, so a missing or unreadable file counts as loaded and is
    // not tried again on each access.
    m_loaded = true;
    m_loadedFrom = filePath();
    if (m_loadedFrom.empty()) {
        log("SETTINGS: no writable directory; settings are kept in memory only");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(m_loadedFrom, ec)) {
        log("SETTINGS: '%s' does not exist yet; starting empty", m_loadedFrom.c_str());
        return;
    }
    std::string text;
    if (!FileUtils::readRegularFile(m_loadedFrom, text)) {
        log("SETTINGS: cannot read '%s'; starting empty", m_loadedFrom.c_str());
        return;
    }
    std::unique_ptr<cJSON, JsonDeleter> root(cJSON_ParseWithLength(text.data(), text.size()));
    // Valid JSON with another root, such as an array, counts as corrupt too, because keys are
    // members of the root object. m_written stays empty here, so the next flush() replaces the
    // file.
    if (!root || !cJSON_IsObject(root.get())) {
        log("SETTINGS: '%s' is corrupt; starting empty (kept as '%s.corrupt')", m_loadedFrom.c_str(),
            m_loadedFrom.c_str());
        // Through the file writer, so the copy is the player's alone like the original.
        if (!FileUtils::getInstance()->writeFileAtomically(m_loadedFrom + ".corrupt", text.data(), text.size()))
            log("SETTINGS: could not keep the corrupt file");
        return;
    }
    m_written = text;  // what the file says; an unchanged store need not write it again
    const cJSON* types = cJSON_GetObjectItemCaseSensitive(root.get(), kTypesMember);
    if (!cJSON_IsObject(types)) types = nullptr;
    auto typeOf = [types](const char* key) -> std::string {
        const cJSON* t = types ? cJSON_GetObjectItemCaseSensitive(types, key) : nullptr;
        return cJSON_IsString(t) ? t->valuestring : "";
    };
    for (cJSON* item = root->child; item; item = item->next) {
        if (!item->string || std::strcmp(item->string, kTypesMember) == 0) continue;
        std::string type = typeOf(item->string);
        if (cJSON_IsBool(item)) {
            // The cast picks the variant's bool; cJSON_IsTrue returns an int, which would be
            // stored as an integer.
            m_values[item->string] = bool(cJSON_IsTrue(item));
        } else if (cJSON_IsNumber(item)) {
            double d = item->valuedouble;
            // A plain 5 becomes int 5, while a 5 listed as "double" becomes 5.0; 2.5 and 3e9
            // become doubles without being listed.
            if (type != kTypeDouble && fitsInt(d))
                m_values[item->string] = int(d);
            else
                m_values[item->string] = d;
        } else if (cJSON_IsString(item)) {
            std::string bytes;
            if (type == kTypeDouble)
                m_values[item->string] = std::strtod(item->valuestring, nullptr);
            else if (type == kTypeHexString && fromHex(item->valuestring, bytes))
                m_values[item->string] = std::move(bytes);
            else
                m_values[item->string] = std::string(item->valuestring);
        } else {
            log("SETTINGS: skipping key '%s' of an unsupported type", item->string);
        }
    }
}

void UserDefault::reset() {
    // Must come before m_loadedFrom is cleared, so that changes go to the file the values came
    // from even if the writable directory has changed since. The values are dropped below whether
    // or not the write succeeds.
    if (m_loaded && m_dirty) flush();
    m_values.clear();
    m_loaded = false;
    m_dirty = false;
    m_loadedFrom.clear();
    m_written.clear();
    m_retryGap = m_retryIn = m_failedWrites = 0;
}

void UserDefault::setValue(const char* key, Value value) {
    if (!key) return;
    if (std::strcmp(key, kTypesMember) == 0) {
        log("SETTINGS: '%s' is reserved for the file's own use; not stored", key);
        return;
    }
    ensureLoaded();
    auto it = m_values.find(key);
    // Variants are equal only when type and value both match, so int 1 over bool true is a change.
    // NaN never equals itself, so storing it again marks the store dirty; flush() can still find
    // the text unchanged.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = std::move(value);
    m_dirty = true;
}

// Returns a copy, so later changes to the store do not touch it. A null key reads as absent, which
// makes the typed getters return their default.
std::optional<UserDefault::Value> UserDefault::getValue(const char* key) {
    if (!key) return std::nullopt;
    ensureLoaded();
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool UserDefault::getBoolForKey(const char* key, bool def) {
    auto v = getValue(key);
    return v ? toBool(*v) : def;
}

int UserDefault::getIntegerForKey(const char* key, int def) {
    auto v = getValue(key);
    return v ? toInt(*v) : def;
}

float UserDefault::getFloatForKey(const char* key, float def) {
    auto v = getValue(key);
    return v ? float(toDouble(*v)) : def;
}

double UserDefault::getDoubleForKey(const char* key, double def) {
    auto v = getValue(key);
    return v ? toDouble(*v) : def;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    auto v = getValue(key);
    return v ? toString(*v) : def;
}

void UserDefault::setBoolForKey(const char* key, bool value) { setValue(key, value); }
void UserDefault::setIntegerForKey(const char* key, int value) { setValue(key, value); }
void UserDefault::setFloatForKey(const char* key, float value) { setValue(key, double(value)); }
void UserDefault::setDoubleForKey(const char* key, double value) { setValue(key, value); }
void UserDefault::setStringForKey(const char* key, const std::string& value) { setValue(key, value); }

bool UserDefault::hasKey(const char* key) { return getValue(key).has_value(); }

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    ensureLoaded();
    if (m_values.erase(key) > 0) m_dirty = true;
}

const std::map<std::string, UserDefault::Value>& UserDefault::allValues() {
    ensureLoaded();
    return m_values;
}

// Looks at neither m_dirty nor the retry countdown, so a direct call acts at once. The map is
// ordered by key, so equal stores print equal text, which the comparison with m_written relies on.
bool UserDefault::flush() {
    ensureLoaded();
    if (m_loadedFrom.empty()) {
        // The writable directory may have been set after the first access.
        m_loadedFrom = filePath();
        if (m_loadedFrom.empty()) return false;
    }
    std::unique_ptr<cJSON, JsonDeleter> root(cJSON_CreateObject());
    // Held by a bare pointer until the loop is over, when it is either handed to `root` or
    // deleted, so a return added in between would leak it.
    cJSON* types = cJSON_CreateObject();
    for (const auto& [key, value] : m_values) {
        cJSON* item = nullptr;
        const char* type = nullptr;
        if (auto* b = std::get_if<bool>(&value)) {
            item = cJSON_CreateBool(*b);
        } else if (auto* i = std::get_if<int>(&value)) {
            item = cJSON_CreateNumber(*i);
        } else if (auto* d = std::get_if<double>(&value)) {
            // Written in its shortest exact text, so the same double comes back.
            item = std::isfinite(*d) ? cJSON_CreateRaw(doubleText(*d).c_str())
                                     : cJSON_CreateString(toString(value).c_str());
            if (!std::isfinite(*d) || fitsInt(*d)) type = kTypeDouble;
        } else {
            const std::string& str = std::get<std::string>(value);
            // cJSON takes a C string that ends at the first NUL, so such a value would be cut
            // short if passed as it is.
            if (str.find('\0') != std::string::npos) {
                item = cJSON_CreateString(toHex(str).c_str());
                type = kTypeHexString;
            } else {
                item = cJSON_CreateString(str.c_str());
            }
        }
        cJSON_AddItemToObject(root.get(), key.c_str(), item);
        if (type) cJSON_AddItemToObject(types, key.c_str(), cJSON_CreateString(type));
    }
    if (types->child)
        cJSON_AddItemToObject(root.get(), kTypesMember, types);
    else
        cJSON_Delete(types);
    char* printed = cJSON_Print(root.get());
    if (!printed) return false;
    std::string text(printed);
    cJSON_free(printed);
    struct stat st {};
    // Skips the write only when the file is still there with the expected length, so a deleted or
    // shortened file is written again. After a failed write this shortcut is off until a write
    // succeeds.
    if (text == m_written && m_failedWrites == 0 && ::stat(m_loadedFrom.c_str(), &st) == 0 &&
        size_t(st.st_size) == text.size()) {
        m_dirty = false;  // changed and changed back: the file already says this
        return true;
    }
    std::string error;
    if (!FileUtils::getInstance()->writeFileAtomically(m_loadedFrom, text.data(), text.size(), &error)) {
        if (m_failedWrites++ == 0)
            log("SETTINGS: cannot write the settings (%s); keeping them in memory and trying again less often",
                error.c_str());
        // The max turns the initial gap of 0 into 1; doubling alone would stay at 0 and try again
        // every frame.
        m_retryGap = std::min(kMaxRetryGapFrames, std::max(1, m_retryGap * 2));
        m_retryIn = m_retryGap;
        return false;
    }
    if (m_failedWrites > 0) log("SETTINGS: written again after %d failed tries", m_failedWrites);
    m_failedWrites = 0;
    m_retryGap = m_retryIn = 0;
    m_written = std::move(text);
    m_dirty = false;
    return true;
}

bool UserDefault::flushIfDirty() {
    if (!m_dirty) return true;
    // With a gap of 1, the next call only counts down to 0 and returns false; the one after it
    // writes. The countdown is in calls, so it matches frames only with one call per frame.
    if (m_retryIn > 0) {
        --m_retryIn;
        return false;
    }
    return flush();
}

}  // namespace tvo
