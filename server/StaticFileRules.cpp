/*
 * Picks a content type from a path's ending and interprets two request headers, touching no file
 * and no shared state. Both header readers split their value with forEachItem, whose callback
 * notes what it saw in local flags; the verdict is formed after the last item, so the items' order
 * doesn't decide it.
 */
#include "server/StaticFileRules.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace svc {

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    // Views need not end in a NUL, so the length bounds the comparison; equal sizes are required
    // first, or a prefix would match.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Calls `each` with every comma-separated item of a header value, trimmed.
template <typename Each>
void forEachItem(std::string_view value, Each each) {
    while (!value.empty()) {
        size_t comma = value.find(',');
        // Without a comma, substr(0, npos) takes the whole rest. Empty items are skipped: "gzip,,
        // br" yields "gzip" and "br".
        std::string_view item = trimmed(value.substr(0, comma));
        if (!item.empty()) each(item);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

const char* contentTypeOf(std::string_view path) {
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
                                 {".xml", "application/xml"},
                                 {".wasm", "application/wasm"},
                                 {".js", "text/javascript"},
                                 {".mjs", "text/javascript"},
                                 {".css", "text/css; charset=utf-8"},
                                 {".svg", "image/svg+xml"},
                                 {".ico", "image/x-icon"},
                                 {".webmanifest", "application/manifest+json"}};
    for (const Kind& k : kinds) {
        size_t n = std::strlen(k.suffix);
        // The comparison is case-sensitive, so "a.PNG" falls through to the default type.
        if (path.size() >= n && path.compare(path.size() - n, n, k.suffix) == 0) return k.type;
    }
    return "application/octet-stream";  // .data, the packed art of the web build, among others
}

bool acceptsEncoding(const std::string* acceptEncoding, std::string_view coding) {
    if (!acceptEncoding) return false;
    // A coding's own entry outranks "*" wherever it stands: with "gzip;q=0, *", gzip is refused
    // while br is allowed.
    bool named = false, namedOk = false, anyOk = false;
    forEachItem(*acceptEncoding, [&](std::string_view item) {
        size_t semicolon = item.find(';');
        std::string_view name = trimmed(item.substr(0, semicolon));
        bool allowed = true;
        if (semicolon != std::string_view::npos) {
            std::string_view parameter = trimmed(item.substr(semicolon + 1));
            // An item without a q stays allowed. "q=0" and "q=0.000" both parse to 0 and refuse
            // the coding, as does a value strtod can't read.
            if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
                allowed = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) > 0;
        }
        if (equalNoCase(name, coding)) {
            named = true;
            namedOk = allowed;
        } else if (name == "*") {
            anyOk = allowed;
        }
    });
    return named ? namedOk : anyOk;
}

bool matchesEntityTag(const std::string* ifNoneMatch, std::string_view tag) {
    // An empty tag matches nothing, not even "*", so a caller without a tag never gets a match.
    if (!ifNoneMatch || tag.empty()) return false;
    bool match = false;
    forEachItem(*ifNoneMatch, [&](std::string_view item) {
        // Only the header's item loses its weak prefix: W/"abc" matches a tag passed as "abc" with
        // its quotes.
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == "*" || item == tag) match = true;
    });
    return match;
}

}  // namespace svc
