/*
 * Checks request signing from the bottom up: the HMAC, hex decoding and nonces first, then the
 * header set CloudAPI builds from them, and last the percent-encoding and JSON text of
 * CloudRequestQueue. The header test recomputes each signature from the time and nonce found in
 * the headers themselves, so it needs no fixed clock. CloudAPI's keys and base URL are shared by
 * the whole process, so the test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cloud/CloudAPI.h"
#include "cloud/CloudRequestQueue.h"
#include "cloud/CloudSigning.h"
#include "state/BuildSettings.h"

using tvo::cloud::CloudAPI;
using tvo::cloud::CloudSigning;

TEST(CloudSigningTest, HmacMatchesKnownVectors) {
    // RFC 4231, test case 2.
    const std::string jefe = "Jefe";
    EXPECT_EQ(CloudSigning::hmacSha256Hex(std::vector<uint8_t>(jefe.begin(), jefe.end()),
                                          "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A request signed as the protocol gives it, computed independently with another HMAC library.
    std::vector<uint8_t> key;
    // The digits switch to upper case from 1A on, so decodeHex has to take both cases to give the
    // 32 bytes 0x00 to 0x1f.
    ASSERT_TRUE(CloudSigning::decodeHex("000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F", key));
    EXPECT_EQ(CloudSigning::signature(key, "POST", "/v1/db/VUZORU/games_ann", "1767225600",
                                      "00112233445566778899aabbccddeeff", R"({"a":"b"})"),
              "b300a23c2fae0adf07a7fc1433ab36382c7daed862b802e50623d4fc46631656");
}

TEST(CloudSigningTest, KeysAndHex) {
    // `hex` is what decodeHex must return and `key` what isKeyText must. A key is the stricter of
    // the two: valid hex of exactly 64 digits. The row ending in "0g" has the right length, so
    // only its bad digit can fail it.
    struct Case {
        std::string text;
        bool hex, key;
    };
    const Case cases[] = {
        {std::string(64, 'a'), true, true},
        {std::string(64, 'F'), true, true},
        {std::string(63, '0'), false, false},  // odd
        {std::string(62, '0'), true, false},   // too short for a key
        {std::string(66, '0'), true, false},
        {std::string(62, '0') + "0g", false, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(CloudSigning::decodeHex(c.text, bytes), c.hex) << c.text;
        EXPECT_EQ(CloudSigning::isKeyText(c.text), c.key) << c.text;
    }
}

TEST(CloudSigningTest, NoncesAreFreshHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string nonce = CloudSigning::newNonce();
        ASSERT_EQ(nonce.size(), 32u);
        ASSERT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos);
        // The set drops repeats, so it reaches 100 entries only if no two nonces are equal.
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 100u);
}

namespace {

// Splits each line at its first colon and skips the one space after it: in "A: b" the colon is at
// 1 and the value starts at 3. A line that ends at its colon gives an empty value. Each line is
// expected to have a colon.
std::map<std::string, std::string> headerMap(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        std::string value = colon + 1 < line.size() ? line.substr(colon + 2) : "";
        out[line.substr(0, colon)] = value;
    }
    return out;
}

}  // namespace

TEST(CloudSigningTest, SignedHeadersVerifyAgainstTheSecretKey) {
    const std::string apiKey(64, 'a');
    const std::string secret = "000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0";
    CloudAPI::initialize(apiKey, secret);
    const std::string base = CloudAPI::baseUrl();
    struct Case {
        std::string base, path, target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1", "/v1/users", "/v1/users"},
        {"https://cloud.example:8443/api/", "/v1/users?x=1", "/api/v1/users?x=1"},  // trailing "/" dropped
        {"http://localhost", "/v1/scores/a%20b", "/v1/scores/a%20b"},
    };
    std::vector<uint8_t> key;
    ASSERT_TRUE(CloudSigning::decodeHex(secret, key));
    for (const Case& c : cases) {
        CloudAPI::setBaseUrl(c.base);
        EXPECT_EQ(CloudAPI::requestTarget(c.path), c.target);
        auto headers = headerMap(CloudAPI::signedHeaders("PUT", c.path, "{}", false));
        EXPECT_EQ(headers["X-Torvalo-Key"], apiKey);
        // Absence is tested with count(), because operator[] would insert the missing name.
        EXPECT_EQ(headers.count("Authorization"), 0u);
        EXPECT_EQ(headers["Content-Type"], "application/json");
        // The signature covers the whole request target, so a path in the base URL counts too:
        // "/api/" with "/v1/users?x=1" is signed as "/api/v1/users?x=1".
        EXPECT_EQ(headers["X-Torvalo-Signature"],
                  CloudSigning::signature(key, "PUT", c.target, headers["X-Torvalo-Time"], headers["X-Torvalo-Nonce"],
                                          "{}"));
    }
    EXPECT_EQ(CloudAPI::urlFor("/v1/users"), "http://localhost/v1/users");
    // A key of another form is never sent (nor logged); the service answers such a request 401.
    CloudAPI::initialize("not a key\r\nX-Evil: 1", secret);
    auto unsigned_ = headerMap(CloudAPI::signedHeaders("GET", "/v1/users", "", false));
    EXPECT_EQ(unsigned_.count("X-Torvalo-Key"), 0u);
    EXPECT_EQ(unsigned_.count("X-Torvalo-Signature"), 0u);
    EXPECT_EQ(unsigned_.count("Content-Type"), 0u);
    CloudAPI::setBaseUrl(base);
    CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
}

TEST(CloudSigningTest, PathSegmentsArePercentEncoded) {
    using tvo::cloud::CloudRequestQueue;
    EXPECT_EQ(CloudRequestQueue::encode("games_ann-1.x~"), "games_ann-1.x~");
    EXPECT_EQ(CloudRequestQueue::encode("a b/c?d&e=f%"), "a%20b%2Fc%3Fd%26e%3Df%25");
    // Dots are left alone but the slash is not, so the text stays a single path segment.
    EXPECT_EQ(CloudRequestQueue::encode("../x"), "..%2Fx");
    // Encoding works byte by byte: this one character is two bytes in UTF-8 and gives two escapes.
    EXPECT_EQ(CloudRequestQueue::encode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(CloudRequestQueue::jsonText({{"name", "a\"b"}, {"p", "\n"}}), R"({"name":"a\"b","p":"\n"})");
}
