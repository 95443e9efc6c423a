// Small UTF-8 helpers for text nodes. Malformed bytes decode as U+FFFD one byte at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvo::utf8 {

std::vector<uint32_t> decode(const std::string& text);
size_t length(const std::string& text);
// The first `count` characters of `text`.
std::string prefix(const std::string& text, size_t count);
// `text` without its last character.
std::string dropLast(const std::string& text);

}  // namespace tvo::utf8
