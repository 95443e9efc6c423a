/*
 * Splits and percent-decodes request targets, tests names and free text, and makes hex strings
 * from random bytes and SHA-256 digests with libsodium. The text tests share one path: UTF-8 is
 * validated first and only then decoded to look for control characters, since the decoder does no
 * validation of its own. Nothing is kept between calls.
 */
#include "server/Text.h"

#include <sodium.h>

namespace svc {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

bool withoutControls(std::string_view text) {
    if (!validUtf8(text)) return false;
    for (char32_t cp : codePoints(text))
        if (isControl(cp)) return false;
    return true;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two digits must follow: in "%41" the last index, 2, is below the size 3, while "%4"
            // fails with 2 >= 2.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Refuses a raw NUL as well as a decoded "%00", so the result cannot be cut short where it
        // is used as a C string.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

std::optional<Target> parseTarget(std::string_view raw) {
    Target target;
    size_t q = raw.find('?');
    std::string_view path = raw.substr(0, q);
    if (path.empty() || path[0] != '/') return std::nullopt;
    size_t pos = 1;
    // With `<=` the empty segment after a final slash is still read: "/" gives one empty segment,
    // which is dropped below, leaving none. Splitting comes before decoding, so "%2F" becomes a
    // slash inside its segment and does not start a new one.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        auto segment = percentDecode(path.substr(pos, slash - pos));
        if (!segment) return std::nullopt;
        target.segments.push_back(std::move(*segment));
        pos = slash + 1;
    }
    // "/v1/users/" has a trailing empty segment; drop it so both spellings route alike.
    if (!target.segments.empty() && target.segments.back().empty()) target.segments.pop_back();
    if (q != std::string_view::npos) {
        std::string_view query = raw.substr(q + 1);
        size_t start = 0;
        while (start <= query.size()) {
            size_t amp = query.find('&', start);
            if (amp == std::string_view::npos) amp = query.size();
            std::string_view pair = query.substr(start, amp - start);
            if (!pair.empty()) {
                size_t eq = pair.find('=');
                auto name = percentDecode(pair.substr(0, eq));
                // A pair without "=" gets an empty value. Only the first "=" splits, so "a=b=c"
                // gives "a" and "b=c". A "+" stays a plus sign.
                auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
                if (!name || !value) return std::nullopt;
                target.query.emplace_back(std::move(*name), std::move(*value));
            }
            start = amp + 1;
        }
    }
    return target;
}

// When a name is repeated the first pair wins. The pointer leads into `target`, so it must not
// outlive it.
const std::string* queryValue(const Target& target, std::string_view name) {
    for (const auto& [key, value] : target.query)
        if (key == name) return &value;
    return nullptr;
}

bool validUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        // 0xc0 and 0xc1 could only start overlong forms of ASCII, and 0xf5 and above would pass
        // 0x10ffff, so none of them is taken as a lead byte.
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Each value must need its length and be a real code point: e0 80 80 decodes to 0, below
        // 0x800, ed a0 80 to the surrogate 0xd800, and f4 90 80 80 to 0x110000, so all three are
        // refused.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

// Expects text that validUtf8 accepted. The bound on `k` only keeps a cut-off sequence from being
// read past the end.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The limit counts bytes, not characters: 64 bytes hold 32 two-byte letters.
bool validUserName(std::string_view name) { return !name.empty() && name.size() <= 64 && withoutControls(name); }

bool validContainerName(std::string_view name) { return !name.empty() && name.size() <= 128 && withoutControls(name); }

// Unlike the names above, an empty text passes.
bool validPlainText(std::string_view text, size_t maxBytes) { return text.size() <= maxBytes && withoutControls(text); }

bool isHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (hexValue(c) < 0) return false;
    return true;
}

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), bytes);
    return toHex(buffer.data(), bytes);
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return toHex(digest, sizeof digest);
}

bool equalConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered instead of returning at the first one, so for equal lengths the
    // time does not tell how many leading bytes match.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace svc
