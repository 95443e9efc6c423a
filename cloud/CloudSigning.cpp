/*
 * Adapts keys held as byte vectors to the shared protocol helpers, which do the HMAC, signing and
 * nonce work. decodeHex turns a key's text into the bytes that signature and hmacSha256Hex take.
 */
#include "cloud/CloudSigning.h"

#include <string_view>

#include "protocol/Hex.h"
#include "protocol/RequestSignature.h"

namespace tvo::cloud {

namespace {

// The view borrows the vector's memory, so it must not outlive the key or a change to it.
std::string_view keyBytes(const std::vector<uint8_t>& key) {
    return {reinterpret_cast<const char*>(key.data()), key.size()};
}

}  // namespace

// Empty text succeeds with no bytes. After a failure out is empty, never half decoded.
bool CloudSigning::decodeHex(const std::string& hex, std::vector<uint8_t>& out) {
    out.clear();
    if (hex.size() % 2) return false;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = protocol::hexValue(hex[i]), lo = protocol::hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            out.clear();
            return false;
        }
        // The first digit is the high half: "aF" gives 10 and 15, so 175.
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

bool CloudSigning::isKeyText(const std::string& text) {
    std::vector<uint8_t> bytes;
    return text.size() == 2 * kKeyBytes && decodeHex(text, bytes);
}

std::string CloudSigning::hmacSha256Hex(const std::vector<uint8_t>& key, const std::string& message) {
    return tvo::protocol::RequestSignature::hmacSha256Hex(keyBytes(key), message);
}

std::string CloudSigning::signature(const std::vector<uint8_t>& secretKey, const std::string& method,
                                    const std::string& target, const std::string& time, const std::string& nonce,
                                    const std::string& body) {
    return tvo::protocol::RequestSignature::sign(keyBytes(secretKey), method, target, time, nonce, body);
}

std::string CloudSigning::newNonce() { return tvo::protocol::RequestSignature::newNonce(); }

}  // namespace tvo::cloud
