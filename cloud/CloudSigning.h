// The client's side of request signing: the build's hex keys, and the signature and fresh nonce of each
// request as protocol/RequestSignature.h computes them (the service checks with the same helper).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/RequestSignature.h"

namespace tvo::cloud {

class CloudSigning {
public:
    static constexpr size_t kKeyBytes = tvo::protocol::RequestSignature::kKeyBytes;

    // Decodes hexadecimal text (either letter case); false for an odd length or a non-hex character.
    static bool decodeHex(const std::string& hex, std::vector<uint8_t>& out);
    // True for exactly 64 hexadecimal characters (the form of the build's keys).
    static bool isKeyText(const std::string& text);
    static std::string hmacSha256Hex(const std::vector<uint8_t>& key, const std::string& message);
    static std::string signature(const std::vector<uint8_t>& secretKey, const std::string& method,
                                 const std::string& target, const std::string& time, const std::string& nonce,
                                 const std::string& body);
    // 16 bytes from the system's cryptographic random source as 32 hex characters.
    static std::string newNonce();
};

}  // namespace tvo::cloud
