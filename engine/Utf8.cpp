#include "engine/Utf8.h"

namespace tvo::utf8 {

namespace {
// Length in bytes of the character starting at `i`, or 0 when malformed.
size_t charLength(const std::string& s, size_t i, uint32_t* cp) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    uint32_t v = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return 0;
        v = (v << 6) | (c & 0x3F);
    }
    if (cp) *cp = v;
    return n;
}
}  // namespace

std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = charLength(text, i, &cp);
        if (n == 0) {
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

size_t length(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        size_t n = charLength(text, i, nullptr);
        i += n ? n : 1;
    }
    return count;
}

std::string prefix(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t k = 0; k < count && i < text.size(); ++k) {
        size_t n = charLength(text, i, nullptr);
        i += n ? n : 1;
    }
    return text.substr(0, i);
}

std::string dropLast(const std::string& text) {
    size_t len = length(text);
    return len == 0 ? std::string() : prefix(text, len - 1);
}

}  // namespace tvo::utf8
