/*
 * Reads manifest text into entries and looks them up by name. Loading hands the whole file to the
 * parser, which splits each line into fields, checks them and expands repeated entries into
 * separate ones. Parsing stops at the first bad line, and entries from earlier lines stay in the
 * output, which is appended to and not cleared. The folder list serves twice: it validates
 * entries, and its order decides which one a lookup returns.
 */
#include "Manifest.h"

#include "app/SearchPaths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A '|' inside quotes does not split, so caption="A | B" stays in one field. The quotes are kept
// for parseParams to strip. A trailing '|' yields an empty last field.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

// Walks the text with one cursor: a key runs up to '=', and its value to the closing quote or the
// next blank. A quoted value may contain '=' but no quote, as there is no escape. For a repeated
// key the last value wins.
bool parseParams(const std::string& text, std::map<std::string, std::string>& out, std::string& err) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        size_t eq = text.find('=', i);
        if (eq == std::string::npos) {
            err = "parameter without '=' near \"" + text.substr(i) + "\"";
            return false;
        }
        std::string key = trim(text.substr(i, eq - i));
        i = eq + 1;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                err = "unterminated quote in parameter " + key;
                return false;
            }
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A blank or the end of the text right after '=' gives an empty value, which is
            // accepted.
            size_t end = text.find_first_of(" \t", i);
            if (end == std::string::npos) end = text.size();
            value = text.substr(i, end - i);
            i = end;
        }
        if (key.empty()) {
            err = "empty parameter name";
            return false;
        }
        out[key] = value;
    }
    return true;
}

// Accepts an inclusive range or a comma list: "1..31" gives 31 numbers, "5,6,7" gives three. An
// empty list or an empty item such as "5,,6" is refused.
bool parseNumbers(const std::string& spec, std::vector<int>& out) {
    size_t dots = spec.find("..");
    if (dots != std::string::npos) {
        int a = std::atoi(spec.substr(0, dots).c_str());
        int b = std::atoi(spec.substr(dots + 2).c_str());
        // Limits a range to 1001 numbers, so a typing slip cannot produce a huge list of entries.
        if (b < a || b - a > 1000) return false;
        for (int n = a; n <= b; ++n) out.push_back(n);
        return true;
    }
    std::stringstream ss(spec);
    std::string part;
    while (std::getline(ss, part, ',')) {
        part = trim(part);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        out.push_back(std::atoi(part.c_str()));
    }
    return !out.empty();
}

std::string substitute(std::string s, int n) {
    const std::string token = "{n}";
    // The search resumes where the number was inserted; digits cannot form a new token, so the
    // loop ends.
    for (size_t p = s.find(token); p != std::string::npos; p = s.find(token, p)) {
        s.replace(p, token.size(), std::to_string(n));
    }
    return s;
}

}  // namespace

// Adding a half rounds to the nearest pixel: 60.25 points give 120.5 and become 121. This relies
// on sizes not being negative.
int ManifestEntry::pixelWidth() const { return int(widthPt * 2 + 0.5f); }
int ManifestEntry::pixelHeight() const { return int(heightPt * 2 + 0.5f); }

bool ManifestEntry::isPicture() const {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        // The length test comes first, because the subtraction would wrap around for a name
        // shorter than the extension. The match is case-sensitive.
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".png") || ends(".jpg");
}

// Searching backward from position 0 tests only the start of the folder.
bool ManifestEntry::inCarServer() const { return folder.rfind("@carserver/", 0) == 0; }

std::string ManifestEntry::param(const std::string& key, const std::string& def) const {
    auto it = params.find(key);
    // The default applies only when the key is absent; a key with an empty value returns the empty
    // text.
    return it == params.end() ? def : it->second;
}

float ManifestEntry::paramFloat(const std::string& key, float def) const {
    auto it = params.find(key);
    // A value that is present but not a number reads as 0, not as the default.
    return it == params.end() ? def : float(std::atof(it->second.c_str()));
}

// Picks the matching entry whose folder comes earliest in the search order, whatever the manifest
// order: with copies in folders 3 and 1, the one in folder 1 is returned. The pointer refers into
// entries, so adding entries can invalidate it.
const ManifestEntry* Manifest::find(const std::string& name) const {
    const ManifestEntry* best = nullptr;
    size_t bestRank = ~size_t(0);
    const auto& folders = searchFolders();
    for (const auto& e : entries) {
        if (e.name != name || e.inCarServer()) continue;
        size_t rank = size_t(std::find(folders.begin(), folders.end(), e.folder) - folders.begin());
        // The strict comparison keeps the earlier entry when two share a folder. A folder not in
        // the list ranks after all listed ones but can still be found.
        if (rank < bestRank) {
            bestRank = rank;
            best = &e;
        }
    }
    return best;
}

bool parseManifest(const std::string& text, Manifest& out, std::string* error) {
    std::stringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto fields = splitFields(line);
        // The parameter field may be left out; the other four are required, with "-" standing for
        // no size.
        if (fields.size() < 4 || fields.size() > 5) return fail("expected 4 or 5 fields separated by '|'");
        ManifestEntry e;
        e.line = lineNo;
        // Fields 0, 1 and 3 are moved from and must not be read again; fields 2 and 4 are still
        // needed below.
        e.name = std::move(fields[0]);
        e.folder = std::move(fields[1]);
        e.kind = std::move(fields[3]);
        if (e.name.empty() || e.folder.empty() || e.kind.empty()) return fail("empty name, folder or kind");
        if (fields[2] != "-") {
            size_t x = fields[2].find('x');
            if (x == std::string::npos) return fail("size must be WxH or -");
            e.widthPt = float(std::atof(fields[2].substr(0, x).c_str()));
            e.heightPt = float(std::atof(fields[2].substr(x + 1).c_str()));
            if (e.widthPt <= 0 || e.heightPt <= 0 || e.widthPt > 2048 || e.heightPt > 2048)
                return fail("size out of range");
            e.hasSize = true;
        }
        std::string perr;
        if (fields.size() == 5 && !parseParams(fields[4], e.params, perr)) return fail(perr);
        if (e.isPicture() && !e.hasSize) return fail("a picture needs a size");
        // This runs before the numbers are filled in, so a folder holding "{n}" cannot match the
        // list yet and is let through.
        const auto& folders = searchFolders();
        if (!e.inCarServer() && e.folder.find("{n}") == std::string::npos &&
            std::find(folders.begin(), folders.end(), e.folder) == folders.end())
            return fail("folder \"" + e.folder + "\" is not a search-path folder");

        auto each = e.params.find("each");
        if (each == e.params.end()) {
            out.entries.push_back(e);
            continue;
        }
        std::vector<int> numbers;
        if (!parseNumbers(each->second, numbers)) return fail("bad each= list");
        for (int n : numbers) {
            // Each number works on a fresh copy of the unexpanded entry, so the tokens are still
            // there for the next one. Copies share the line number.
            ManifestEntry c = e;
            c.params.erase("each");
            // The number is also kept as a parameter of its own, so a tile without car= takes its
            // car number from it.
            c.params["n"] = std::to_string(n);
            c.name = substitute(c.name, n);
            c.folder = substitute(c.folder, n);
            for (auto& kv : c.params) kv.second = substitute(kv.second, n);
            out.entries.push_back(std::move(c));
        }
    }
    return true;
}

bool loadManifest(const std::string& path, Manifest& out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file leaves the buffer empty and parses successfully to no entries.
    ss << f.rdbuf();
    return parseManifest(ss.str(), out, error);
}

// The generator writes into exactly the folders the game searches.
const std::vector<std::string>& searchFolders() { return gameSearchPaths(); }

}  // namespace assetgen
