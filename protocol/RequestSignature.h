// The signature of a cloud request, the one both sides compute: lower-case hex HMAC-SHA256, keyed with
// the secret key's 32 bytes, over METHOD "\n" TARGET "\n" TIME "\n" NONCE "\n" BODY. The game's client,
// the service, the load generator and the fuzz target all sign or check through this one helper; it
// knows nothing of either side (keys and texts in, hex out). Header-only, so every build of the game
// (also those that compile its sources again) and the service take it without another library.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

#include "protocol/Hex.h"

namespace tvo::protocol {

class RequestSignature {
public:
    static constexpr size_t kKeyBytes = 32;
    static constexpr size_t kNonceBytes = 16;

    // Lower-case hex HMAC-SHA256 of `message` keyed with the raw bytes of `key`.
    static std::string hmacSha256Hex(std::string_view key, std::string_view message) {
        sodiumReady();
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, bytes(key), key.size());
        crypto_auth_hmacsha256_update(&state, bytes(message), message.size());
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_final(&state, mac);
        sodium_memzero(&state, sizeof state);
        return toHex(mac, sizeof mac);
    }

    // The signature of one request; `secretKey` is the secret key's raw bytes.
    static std::string sign(std::string_view secretKey, std::string_view method, std::string_view target,
                            std::string_view time, std::string_view nonce, std::string_view body) {
        std::string message;
        message.reserve(method.size() + target.size() + time.size() + nonce.size() + body.size() + 4);
        message.append(method).append("\n").append(target).append("\n").append(time).append("\n");
        message.append(nonce).append("\n").append(body);
        return hmacSha256Hex(secretKey, message);
    }

    // True when `signature` is exactly what sign() gives, compared in constant time.
    static bool matches(std::string_view secretKey, std::string_view method, std::string_view target,
                        std::string_view time, std::string_view nonce, std::string_view body,
                        std::string_view signature) {
        const std::string expected = sign(secretKey, method, target, time, nonce, body);
        return signature.size() == expected.size() &&
               sodium_memcmp(expected.data(), signature.data(), expected.size()) == 0;
    }

    // kNonceBytes from the system's cryptographic random source as lower-case hex.
    static std::string newNonce() {
        sodiumReady();
        unsigned char random[kNonceBytes];
        randombytes_buf(random, sizeof random);
        return toHex(random, sizeof random);
    }

private:
    static void sodiumReady() {
        static const bool ready = sodium_init() >= 0;
        (void)ready;
    }

    static const unsigned char* bytes(std::string_view text) {
        return reinterpret_cast<const unsigned char*>(text.data());
    }
};

}  // namespace tvo::protocol
