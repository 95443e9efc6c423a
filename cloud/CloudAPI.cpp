/*
 * Keeps the keys and the service address as process-wide state and turns a service path into a
 * URL, a request target and a set of headers. Signing first makes sure some keys were set, then
 * signs the method, target, time, nonce and body together. The URL and the signed target both come
 * from the same stored base address, so an address change between building the two would leave a
 * signature for another target.
 */
#include "cloud/CloudAPI.h"

#include <cstdlib>
#include <ctime>

#include "cloud/CloudRequestQueue.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudSigning.h"
#include "cloud/RevisionMemory.h"
#include "engine/Log.h"
#include "state/BuildSettings.h"

namespace tvo::cloud {

namespace {

struct Keys {
    bool set = false;
    std::string apiKey;
    std::vector<uint8_t> secret;
};

Keys& keys() {
    static Keys k;
    return k;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string& baseUrlStorage() {
    // The environment is read once, at the first use of the address; changing the variable later
    // has no effect. An unset, empty or refused value falls through to the build's address.
    static std::string url = [] {
        const char* fromEnvironment = std::getenv("TORVALO_CLOUD_URL");
        if (fromEnvironment && *fromEnvironment && !BuildSettings::addressAllowed(fromEnvironment)) {
            tvo::log(
                "CLOUD: TORVALO_CLOUD_URL is http:// off loopback, which a release build refuses; the "
                "build's service address is used");
            fromEnvironment = nullptr;
        }
        return withoutTrailingSlash(fromEnvironment && *fromEnvironment ? fromEnvironment
                                                                        : BuildSettings::cloudBaseUrl());
    }();
    return url;
}

void ensureKeys() {
    // The flag tells whether initialize has run, not whether its keys were usable. After a
    // rejected pair the calls stay unsigned instead of going back to the build's keys.
    if (!keys().set) CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
}

}  // namespace

void CloudAPI::initialize(const std::string& apiKey, const std::string& secretKey) {
    Keys& k = keys();
    k.set = true;
    // Both keys are emptied before the check, so a rejected pair never leaves an old key or half a
    // pair in force. An empty apiKey is what signedHeaders takes as "do not sign".
    k.apiKey.clear();
    k.secret.clear();
    if (!CloudSigning::isKeyText(apiKey) || !CloudSigning::isKeyText(secretKey)) {
        tvo::log("CLOUD: the API key or the secret key is not 64 hexadecimal characters; requests go unsigned");
        return;
    }
    k.apiKey = apiKey;
    CloudSigning::decodeHex(secretKey, k.secret);
}

void CloudAPI::setBaseUrl(const std::string& url) {
    if (!BuildSettings::addressAllowed(url)) {
        // Passwords and session tokens would travel in clear text.
        tvo::log("CLOUD: a release build refuses an http:// service address off loopback; the address stays");
        return;
    }
    baseUrlStorage() = withoutTrailingSlash(url);
}

const std::string& CloudAPI::baseUrl() { return baseUrlStorage(); }

void CloudAPI::resetForTesting() {
    RevisionMemory::getInstance()->clear();
    CloudSession::forgetCachedForTesting();
}

size_t CloudAPI::pendingCalls() { return CloudRequestQueue::getInstance()->pendingCount(); }

std::string CloudAPI::urlFor(const std::string& path) { return baseUrl() + path; }

std::string CloudAPI::requestTarget(const std::string& path) {
    // The base address's path: whatever follows "scheme://authority".
    const std::string& base = baseUrl();
    size_t scheme = base.find("://");
    size_t slash = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return (slash == std::string::npos ? std::string() : base.substr(slash)) + path;
}

std::vector<std::string> CloudAPI::signedHeaders(const std::string& method, const std::string& path,
                                                 const std::string& body, bool withToken) {
    ensureKeys();
    const Keys& k = keys();
    std::vector<std::string> headers;
    if (!k.apiKey.empty()) {
        // Time and nonce are fixed as text once, because the headers must carry exactly the
        // strings that went into the signature.
        const std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
        const std::string nonce = CloudSigning::newNonce();
        headers.push_back("X-Torvalo-Key: " + k.apiKey);
        headers.push_back("X-Torvalo-Time: " + time);
        headers.push_back("X-Torvalo-Nonce: " + nonce);
        headers.push_back("X-Torvalo-Signature: " +
                          CloudSigning::signature(k.secret, method, requestTarget(path), time, nonce, body));
    }
    // The token does not depend on the keys: an unsigned request still carries it.
    if (withToken && !CloudSession::token().empty())
        headers.push_back("Authorization: Bearer " + CloudSession::token());
    if (!body.empty()) headers.push_back("Content-Type: application/json");
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies and wait for an answer.
    headers.push_back("Expect:");
    return headers;
}

}  // namespace tvo::cloud
