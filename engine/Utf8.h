// The one UTF-8 decoder of the engine and everything above it. Only well-formed UTF-8 decodes to
// its code point: a byte that cannot start or continue a sequence reads as U+FFFD and moves on by one
// byte; a complete sequence that is overlong, a surrogate or above U+10FFFF reads as one U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvo::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the character at s[i] and moves `i` past it. `i` must be below s.size().
uint32_t next(const std::string& s, size_t& i);
// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value above U+10FFFF).
void append(std::string& out, uint32_t cp);

std::vector<uint32_t> decode(const std::string& text);
size_t length(const std::string& text);
// The first `count` characters of `text`.
std::string prefix(const std::string& text, size_t count);
// `text` without its last character.
std::string dropLast(const std::string& text);

}  // namespace tvo::utf8
