#include "cloud/CloudSigning.h"

#include <sodium.h>

namespace cloud {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string toHex(const uint8_t* data, size_t len) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (size_t i = 0; i < len; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

}  // namespace

bool CloudSigning::decodeHex(const std::string& hex, std::vector<uint8_t>& out) {
    out.clear();
    if (hex.size() % 2) return false;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            out.clear();
            return false;
        }
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

bool CloudSigning::isKeyText(const std::string& text) {
    std::vector<uint8_t> bytes;
    return text.size() == 2 * kKeyBytes && decodeHex(text, bytes);
}

std::string CloudSigning::hmacSha256Hex(const std::vector<uint8_t>& key, const std::string& message) {
    sodiumReady();
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, mac);
    sodium_memzero(&state, sizeof state);
    return toHex(mac, sizeof mac);
}

std::string CloudSigning::signature(const std::vector<uint8_t>& secretKey, const std::string& method,
                                    const std::string& target, const std::string& time, const std::string& nonce,
                                    const std::string& body) {
    std::string message;
    message.reserve(method.size() + target.size() + time.size() + nonce.size() + body.size() + 4);
    message.append(method).append("\n").append(target).append("\n").append(time).append("\n");
    message.append(nonce).append("\n").append(body);
    return hmacSha256Hex(secretKey, message);
}

std::string CloudSigning::newNonce() {
    sodiumReady();
    uint8_t bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

}  // namespace cloud
