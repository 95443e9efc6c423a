// A small client of the service for the tests: signs each request as the game does (HMAC-SHA256 with
// the build's secret key over method, target, time, nonce and body) and keeps its connection alive.
// Tests can bend the signature to check that the service refuses it.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cJSON.h>

namespace servertest {

struct Reply {
    long status = 0;
    std::string body;
    std::string retryAfter;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    cJSON* json() const;                                       // parsed body, owned by the reply
    // The value of the response header `lowerName`, or "" when it is missing.
    std::string header(const std::string& lowerName) const;
    ~Reply();
    Reply() = default;
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&& other) noexcept;

private:
    mutable cJSON* m_parsed = nullptr;
};

struct Signing {
    bool sign = true;
    std::optional<int64_t> time;                          // default: now
    std::optional<std::string> nonce;                     // default: fresh random
    std::string apiKey;                                   // default: the build's
    bool tamper = false;                                  // flip one character of the signature
    std::optional<std::string> signedTarget, signedBody;  // sign these instead of what is sent
};

class TestClient {
public:
    explicit TestClient(std::string baseUrl);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    std::string token;  // session token sent as Bearer when not empty
    Reply call(const std::string& method, const std::string& target, const std::string& body = "",
               const Signing& signing = {}, const std::vector<std::string>& headers = {});
    // The last nonce and time sent (to replay a request).
    std::string lastNonce;
    int64_t lastTime = 0;
    long timeoutMs = 70000;

    // Account helpers: 200 expected; the token is kept.
    Reply createUser(const std::string& name, const std::string& password = "secret-pw", const std::string& email = "");
    static std::string escape(const std::string& text);

private:
    std::string base_;
    CURL* curl_;
};

std::string jsonString(const cJSON* object, const char* name);
std::string apiKeyHex();

}  // namespace servertest
