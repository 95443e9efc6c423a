// Small pure helpers on request text: percent-decoding, UTF-8 checks, the name rules of the protocol,
// hex and constant-time comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/Hex.h"

namespace svc {

// Decodes %XX escapes; '+' stays a plus sign. Empty when an escape is malformed or decodes to NUL.
std::optional<std::string> percentDecode(std::string_view text);

// Splits a raw request target into decoded path segments and decoded query pairs.
struct Target {
    std::vector<std::string> segments;
    std::vector<std::pair<std::string, std::string>> query;
};
std::optional<Target> parseTarget(std::string_view rawTarget);
const std::string* queryValue(const Target& target, std::string_view name);

bool validUtf8(std::string_view text);
// Unicode code points of valid UTF-8 text (call validUtf8 first).
std::vector<char32_t> codePoints(std::string_view text);

// User names: 1 to 64 bytes of UTF-8 without control characters.
bool validUserName(std::string_view name);
// Database, collection and top-list names: 1 to 128 bytes of UTF-8 without control characters.
bool validContainerName(std::string_view name);
// Free text such as an e-mail address or a device type: valid UTF-8 without control characters.
bool validPlainText(std::string_view text, size_t maxBytes);
bool isHex(std::string_view text, size_t length);

using tvo::protocol::toHex;
std::string randomHex(size_t bytes);  // from libsodium's CSPRNG
std::string sha256Hex(std::string_view text);
// Constant-time equality of two strings (the time depends only on the lengths).
bool equalConstantTime(std::string_view a, std::string_view b);

}  // namespace svc
