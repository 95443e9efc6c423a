/*
 * Asks an identity provider over HTTP whether a sign-in token belongs to this app, and turns the
 * reply into one of three verdicts. inspect builds the query, runs one blocking libcurl transfer
 * that gathers the body in a string, and sorts out transport failures and status codes. A body
 * that came with status 200 goes on to readAnswer, which needs no network. The constructor trims
 * the address and prepares libcurl, so it has to finish before threads call inspect; it does not
 * call configProblem itself.
 */
#include "server/IdentityProvider.h"

#include <cJSON.h>
#include <curl/curl.h>

#include <cmath>

#include "server/Log.h"
#include "server/Text.h"

namespace svc {

namespace {

constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr size_t kMaxUserIdBytes = 128;

// The character after the prefix decides: a port or a path may follow localhost, while a longer
// host name that merely begins with it does not match.
bool loopbackHttp(const std::string& address) {
    for (const char* prefix : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string p = prefix;
        if (address.compare(0, p.size(), p) == 0 &&
            (address.size() == p.size() || address[p.size()] == ':' || address[p.size()] == '/'))
            return true;
    }
    return false;
}

// libcurl may call this several times for one body and takes a return other than the size offered
// as a write error, which inspect reports as Unreachable. The limit applies to the sum: with 60
// KiB held, a block of 5 KiB is refused.
size_t collect(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<std::string*>(out);
    const size_t n = size * count;
    if (body->size() + n > kMaxAnswerBytes) return 0;  // ends the transfer: no answer is that long
    body->append(data, n);
    return n;
}

// Percent-encodes a query value, so that an & inside it does not start a new parameter. The buffer
// belongs to libcurl and goes back through curl_free, which accepts null.
std::string escaped(CURL* curl, const std::string& text) {
    char* e = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

}  // namespace

// Trailing slashes go because inspect appends a path that begins with one.
IdentityProvider::IdentityProvider(IdentityProviderConfig config) : m_config(std::move(config)) {
    while (!m_config.address.empty() && m_config.address.back() == '/') m_config.address.pop_back();
    // Before any thread asks the provider: libcurl's global set-up is not thread-safe.
    if (configured()) curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::string IdentityProvider::configProblem(const IdentityProviderConfig& config) {
    // An empty address turns the provider off, so missing credentials are no problem then.
    if (config.address.empty()) return {};
    if (config.address.compare(0, 8, "https://") != 0 && !loopbackHttp(config.address))
        return "the identity provider's address must be https:// (http:// only on loopback)";
    if (config.appId.empty() || !validPlainText(config.appId, 128))
        return "the identity provider needs an app id (--identity-app-id)";
    if (config.appSecret.empty() || !validPlainText(config.appSecret, 256))
        return "the identity provider needs the app secret (environment TORVALO_IDENTITY_APP_SECRET)";
    return {};
}

// userId is written only on Valid; with the other verdicts the caller's string keeps what it held.
IdentityProvider::Verdict IdentityProvider::inspect(const std::string& token, int64_t now, std::string& userId) const {
    if (!configured()) return Verdict::Unreachable;
    CURL* curl = curl_easy_init();
    if (!curl) return Verdict::Unreachable;
    const std::string url = m_config.address + "/debug_token?input_token=" + escaped(curl, token) +
                            "&access_token=" + escaped(curl, m_config.appId + "|" + m_config.appSecret);
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so the secret in the query is not carried on to another address;
    // a 302 ends as Unreachable below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which do not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_config.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_config.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // Needs the live handle, so it comes before the clean-up.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        // The URL holds the secret: only libcurl's own description of the failure is logged.
        logLine("identity provider: no answer (%s)", curl_easy_strerror(result));
        return Verdict::Unreachable;
    }
    if (status == 400 || status == 401 || status == 403) return Verdict::Invalid;  // the token is refused
    // Another status, such as 500, says nothing about the token itself, so it must not count as
    // Invalid.
    if (status != 200) {
        logLine("identity provider: answered %ld", status);
        return Verdict::Unreachable;
    }
    Verdict v = readAnswer(body, m_config.appId, now, userId);
    if (v == Verdict::Unreachable) logLine("identity provider: an answer of an unexpected shape");
    return v;
}

IdentityProvider::Verdict IdentityProvider::readAnswer(const std::string& body, const std::string& appId, int64_t now,
                                                       std::string& userId) {
    // Broken text gives a null root, which cJSON_IsObject and cJSON_Delete both accept, so it
    // leaves by the same path as a wrong shape.
    cJSON* root = cJSON_ParseWithLength(body.data(), body.size());
    const cJSON* data = cJSON_IsObject(root) ? cJSON_GetObjectItemCaseSensitive(root, "data") : nullptr;
    if (!cJSON_IsObject(data)) {
        cJSON_Delete(root);
        return Verdict::Unreachable;
    }
    const cJSON* valid = cJSON_GetObjectItemCaseSensitive(data, "is_valid");
    const cJSON* app = cJSON_GetObjectItemCaseSensitive(data, "app_id");
    const cJSON* expires = cJSON_GetObjectItemCaseSensitive(data, "expires_at");
    const cJSON* user = cJSON_GetObjectItemCaseSensitive(data, "user_id");
    Verdict v = Verdict::Invalid;
    // Ids come as strings; a number is read as its whole digits.
    auto idText = [](const cJSON* item) -> std::string {
        if (cJSON_IsString(item) && item->valuestring) return item->valuestring;
        // Below 9.0e15, which is just under 2^53, a double holds each whole number exactly, so the
        // digits are the id's own. Larger numbers give an empty text.
        if (cJSON_IsNumber(item) && std::isfinite(item->valuedouble) && item->valuedouble >= 0 &&
            item->valuedouble < 9.0e15)
            return std::to_string(static_cast<int64_t>(item->valuedouble));
        return {};
    };
    const std::string appText = idText(app), userText = idText(user);
    // A missing or non-numeric expiry counts as expired, and so does one equal to now.
    const bool unexpired = cJSON_IsNumber(expires) && std::isfinite(expires->valuedouble) &&
                           expires->valuedouble > static_cast<double>(now);
    if (cJSON_IsTrue(valid) && appText == appId && unexpired && !userText.empty() &&
        userText.size() <= kMaxUserIdBytes && validPlainText(userText, kMaxUserIdBytes)) {
        userId = userText;
        v = Verdict::Valid;
    }
    // idText returned copies, so nothing handed out points into the tree freed here.
    cJSON_Delete(root);
    return v;
}

}  // namespace svc
