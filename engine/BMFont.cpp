/*
 * Turns the text of a bitmap font into lookup tables and caches the result by file name. The
 * parser splits each line into a kind and key=value pairs, then stores them by kind; characters
 * are checked against the pages once all lines are read. The cache finds and reads the file, runs
 * the parser and remembers failures as well as successes. Page paths are worked out from the
 * cached entry, so asking for one loads the font if needed.
 */
#include "engine/BMFont.h"

#include <cstdlib>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo {

namespace {

// Page ids index a vector that grows to fit them, so this bound keeps one line with a huge id from
// allocating millions of strings. Valid ids are 0 to 255.
constexpr int kMaxPages = 256;
constexpr size_t kMaxChars = 1 << 17;

struct Pair {
    std::string key, value;
};

// "char id=65 x=1" -> kind "char", pairs; values may be quoted and then hold spaces.
bool splitLine(const std::string& line, std::string& kind, std::vector<Pair>& pairs, std::string& error) {
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    kind = line.substr(start, i - start);
    pairs.clear();
    while (true) {
        skipSpace();
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=' is kept as a key with an empty value, not refused. As a number it
        // would then fail in toInt, but only if the key is one the parser reads.
        if (i >= n || line[i] != '=') {
            pairs.push_back({key, ""});
            continue;
        }
        ++i;  // '='
        std::string value;
        if (i < n && line[i] == '"') {
            // There are no escapes: the next quote ends the value, whatever stands before it.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unterminated quoted value for '" + key + "'";
                return false;
            }
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        pairs.push_back({key, value});
    }
    return true;
}

// The whole value must be a number: "12px" stops at 'p' and is refused. The range check also
// catches overflow, since strtol then returns the limit of long, and it makes the cast to int
// lossless. On failure `out` keeps its old value.
bool toInt(const Pair& p, int& out, std::string& error) {
    const char* s = p.value.c_str();
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (p.value.empty() || *end != 0 || v < -1000000 || v > 10000000) {
        error = "bad number '" + p.value + "' for '" + p.key + "'";
        return false;
    }
    out = int(v);
    return true;
}

}  // namespace

const BMFontChar* BMFontConfig::findChar(uint32_t id) const {
    auto it = chars.find(id);
    return it == chars.end() ? nullptr : &it->second;
}

int BMFontConfig::kerning(uint32_t first, uint32_t second) const {
    // Both ids share one key, the first in the upper 32 bits: 1 and 2 give 4294967298. Widening
    // must come before the shift, because shifting a 32-bit value by 32 is undefined. parse builds
    // its keys the same way.
    auto it = kernings.find((uint64_t(first) << 32) | second);
    return it == kernings.end() ? 0 : it->second;
}

bool BMFontConfig::parse(const std::string& text, BMFontConfig& out, std::string* error) {
    out = BMFontConfig();
    std::istringstream in(text);
    std::string line, kind, err;
    std::vector<Pair> pairs;
    int lineNo = 0;
    bool sawCommon = false;
    // Each failure goes through here, so the caller gets an empty config and not a half-filled
    // one.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        out = BMFontConfig();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!splitLine(line, kind, pairs, err)) return fail(err);
        if (kind.empty()) continue;
        if (kind == "info") {
            for (const auto& p : pairs) {
                if (p.key == "face")
                    out.face = p.value;
                else if (p.key == "size" && !toInt(p, out.size, err))
                    return fail(err);
                else if (p.key == "padding") {
                    std::istringstream ps(p.value);
                    std::string part;
                    // More lenient than toInt: text that is no number becomes 0, missing entries
                    // stay 0 and those after the fourth are ignored. "1,2" gives 1, 2, 0, 0.
                    for (int k = 0; k < 4 && std::getline(ps, part, ','); ++k) out.padding[k] = std::atoi(part.c_str());
                }
            }
        } else if (kind == "common") {
            sawCommon = true;
            for (const auto& p : pairs) {
                int* target = p.key == "lineHeight" ? &out.lineHeight
                              : p.key == "base"     ? &out.base
                              : p.key == "scaleW"   ? &out.scaleW
                              : p.key == "scaleH"   ? &out.scaleH
                                                    : nullptr;
                // Keys outside the table leave target null and are skipped without their value
                // being read as a number.
                if (target && !toInt(p, *target, err)) return fail(err);
            }
        } else if (kind == "page") {
            // -1 stands for "not given", so a line without an id fails the range check below.
            int id = -1;
            std::string file;
            for (const auto& p : pairs) {
                if (p.key == "id" && !toInt(p, id, err)) return fail(err);
                if (p.key == "file") file = p.value;
            }
            if (id < 0 || id >= kMaxPages) return fail("page id out of range");
            if (file.empty()) return fail("page without a file");
            // Pages may come in any order. If id 2 comes first the list grows to 3, with empty
            // names at 0 and 1; such a gap matters only if a character uses it.
            if (out.pages.size() <= size_t(id)) out.pages.resize(size_t(id) + 1);
            out.pages[size_t(id)] = file;
        } else if (kind == "char") {
            BMFontChar c;
            int id = -1;
            for (const auto& p : pairs) {
                int* target = p.key == "x"          ? &c.x
                              : p.key == "y"        ? &c.y
                              : p.key == "width"    ? &c.width
                              : p.key == "height"   ? &c.height
                              : p.key == "xoffset"  ? &c.xoffset
                              : p.key == "yoffset"  ? &c.yoffset
                              : p.key == "xadvance" ? &c.xadvance
                              : p.key == "page"     ? &c.page
                              : p.key == "id"       ? &id
                                                    : nullptr;
                if (target && !toInt(p, *target, err)) return fail(err);
            }
            if (id < 0) return fail("char without an id");
            // Checked before the insert, so at the limit even a repeated id is refused.
            if (out.chars.size() >= kMaxChars) return fail("too many chars");
            c.id = uint32_t(id);
            // A repeated id replaces the earlier character. One that names no page keeps the
            // default, page 0.
            out.chars[c.id] = c;
        } else if (kind == "kerning") {
            int first = -1, second = -1, amount = 0;
            for (const auto& p : pairs) {
                if (p.key == "first" && !toInt(p, first, err)) return fail(err);
                if (p.key == "second" && !toInt(p, second, err)) return fail(err);
                if (p.key == "amount" && !toInt(p, amount, err)) return fail(err);
            }
            if (first < 0 || second < 0) return fail("kerning without first and second");
            out.kernings[(uint64_t(first) << 32) | uint32_t(second)] = amount;
        }
        // "chars count=" and "kernings count=" only announce counts; other kinds are ignored.
    }
    if (!sawCommon) {
        lineNo = 0;
        return fail("no 'common' line");
    }
    // Has to wait until the end, since a character may come before the line that defines its page.
    // After it, each character's page is a valid index with a file name.
    for (const auto& [id, c] : out.chars)
        if (c.page < 0 || size_t(c.page) >= out.pages.size() || out.pages[size_t(c.page)].empty())
            return fail("char " + std::to_string(id) + " names a missing page " + std::to_string(c.page));
    return true;
}

BMFontCache* BMFontCache::getInstance() {
    static BMFontCache instance;
    return &instance;
}

// The shared pointer returned here is a temporary; the cache's own copy keeps the config alive.
// The raw pointer is therefore good only until removeAll.
const BMFontConfig* BMFontCache::configFor(const std::string& fntFile) { return sharedConfigFor(fntFile).get(); }

std::shared_ptr<const BMFontConfig> BMFontCache::sharedConfigFor(const std::string& fntFile) {
    auto it = m_fonts.find(fntFile);
    if (it != m_fonts.end()) return it->second.config;
    Entry entry;
    entry.fullPath = FileUtils::getInstance()->fullPathForFilename(fntFile);
    std::string text;
    if (entry.fullPath.empty() || !FileUtils::getInstance()->getContents(entry.fullPath, text)) {
        log("BMFONT: cannot read '%s'", fntFile.c_str());
        // Stored with a null config, so a font that cannot be read is tried and logged once, not
        // on each request. The same goes for parse errors below.
        m_fonts.emplace(fntFile, std::move(entry));
        return nullptr;
    }
    auto config = std::make_shared<BMFontConfig>();
    std::string error;
    if (!BMFontConfig::parse(text, *config, &error)) {
        log("BMFONT: cannot parse '%s': %s", fntFile.c_str(), error.c_str());
        m_fonts.emplace(fntFile, std::move(entry));
        return nullptr;
    }
    entry.config = std::move(config);
    // Copied before the entry is moved into the map, because the move leaves entry.config empty.
    std::shared_ptr<const BMFontConfig> result = entry.config;
    m_fonts.emplace(fntFile, std::move(entry));
    return result;
}

std::string BMFontCache::pagePath(const std::string& fntFile, int page) {
    const BMFontConfig* config = configFor(fntFile);
    if (!config || page < 0 || size_t(page) >= config->pages.size()) return "";
    const std::string& file = config->pages[size_t(page)];
    // An absolute name is returned as written, without checking that the file exists.
    if (!file.empty() && file.front() == '/') return file;
    // The entry is sure to exist here, since configFor has just returned a config from it;
    // operator[] adds nothing.
    const std::string& full = m_fonts[fntFile].fullPath;
    size_t slash = full.rfind('/');
    // The folder part keeps its slash: "fonts/a.fnt" with page "a.png" gives "fonts/a.png".
    std::string sibling = (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) + file;
    if (FileUtils::getInstance()->isFileExist(sibling)) return sibling;
    // Not beside the font: look it up like any other file.
    return FileUtils::getInstance()->fullPathForFilename(file);
}

// Also forgets failed lookups, so a font that was missing is tried again.
void BMFontCache::removeAll() { m_fonts.clear(); }

}  // namespace tvo
