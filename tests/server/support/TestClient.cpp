/*
 * Sends one HTTP request at a time over a reused libcurl handle and returns the answer as a Reply.
 * call() resets the handle, sets target, method and body, adds an HMAC-SHA256 signature unless
 * told not to, and has two libcurl callbacks fill the Reply during the transfer. The time and
 * nonce of the last signed request stay in the client for a replay, and createUser() stores the
 * session token that later calls send as Bearer.
 */
#include "server/support/TestClient.h"

#include <sodium.h>

#include <cctype>
#include <chrono>
#include <cstring>

namespace servertest {

namespace {

// High nibble first and in lower case: the byte 0xAF gives "af", so a 16-byte nonce becomes 32
// characters and the 32-byte MAC 64.
std::string hex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string secretBytes() {
    std::string hexKey = TORVALO_CLOUD_SECRET_KEY;
    std::string out(32, '\0');
    size_t len = 0;
    sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), 32, hexKey.data(), hexKey.size(), nullptr, &len,
                   nullptr);
    return out;
}

// libcurl may deliver one body in several pieces, so each is appended. Returning a different count
// than was handed in would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Runs once per header line. The status line and the closing blank line normally hold no colon and
// are skipped. The split is at the first colon, so "Retry-After: 5\r\n" is stored as "retry-after"
// and "5", and a value with colons of its own stays whole.
size_t headerLine(char* data, size_t size, size_t count, void* out) {
    std::string line(data, size * count);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // When nothing but blanks and line ends is left, find_last_not_of gives npos, npos + 1
        // wraps to 0, and the value becomes empty.
        value.erase(value.find_last_not_of("\r\n ") + 1);
        auto* reply = static_cast<Reply*>(out);
        // Copied here because the move below empties value.
        if (name == "retry-after") reply->retryAfter = value;
        reply->headers.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
}

}  // namespace

std::string apiKeyHex() { return TORVALO_CLOUD_API_KEY; }

Reply::~Reply() { cJSON_Delete(m_parsed); }
Reply::Reply(Reply&& o) noexcept
    : status(o.status),
      body(std::move(o.body)),
      retryAfter(std::move(o.retryAfter)),
      contentType(std::move(o.contentType)),
      headers(std::move(o.headers)),
      m_parsed(o.m_parsed) {
    // The parsed tree now belongs to this object; if both kept the pointer, both destructors would
    // delete it.
    o.m_parsed = nullptr;
}
Reply& Reply::operator=(Reply&& o) noexcept {
    if (this != &o) {
        // The old tree has no other owner, so it is freed before its pointer is overwritten. The
        // self-check keeps a self-move from freeing the tree it should keep.
        cJSON_Delete(m_parsed);
        status = o.status;
        body = std::move(o.body);
        retryAfter = std::move(o.retryAfter);
        contentType = std::move(o.contentType);
        headers = std::move(o.headers);
        m_parsed = o.m_parsed;
        o.m_parsed = nullptr;
    }
    return *this;
}

// The match is exact, so the caller must pass lower case. With a repeated header the first value
// wins here, while retryAfter holds the last.
std::string Reply::header(const std::string& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return "";
}

// Parsed on the first call and cached, so a later change to body is not seen. A body that does not
// parse gives null. The pointer dies with the reply or when another is assigned to it.
cJSON* Reply::json() const {
    if (!m_parsed) m_parsed = cJSON_Parse(body.c_str());
    return m_parsed;
}

// A missing member, one that is not a string, and a null object all give "", so a reply without
// valid JSON can be passed straight in.
std::string jsonString(const cJSON* object, const char* name) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsString(item) ? item->valuestring : "";
}

TestClient::TestClient(std::string baseUrl) : base_(std::move(baseUrl)), curl_(curl_easy_init()) {}

TestClient::~TestClient() { curl_easy_cleanup(curl_); }

std::string TestClient::escape(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

Reply TestClient::call(const std::string& method, const std::string& target, const std::string& body,
                       const Signing& signing, const std::vector<std::string>& headers) {
    // Clears the options of the previous call, such as NOBODY after a HEAD, but keeps open
    // connections for reuse.
    curl_easy_reset(curl_);
    Reply reply;
    std::string url = base_ + target;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // Sent as written: "/../" and "/./" reach the service instead of being folded away here.
    curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    // Without this libcurl would wait for a body that an answer to HEAD never carries.
    if (method == "HEAD") curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    if (!body.empty() || method == "POST" || method == "PUT") {
        // libcurl keeps only the pointer, so body has to live until the transfer ends. POST and
        // PUT come here even when empty, to send an explicit zero length.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, headerLine);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);

    curl_slist* list = nullptr;
    // An empty value removes the header, so libcurl does not pause for "100 Continue" before
    // sending a larger body.
    list = curl_slist_append(list, "Expect:");
    if (!body.empty()) list = curl_slist_append(list, "Content-Type: application/json");
    if (signing.sign) {
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        lastTime = signing.time.value_or(now);
        if (signing.nonce) {
            lastNonce = *signing.nonce;
        } else {
            unsigned char n[16];
            randombytes_buf(n, sizeof n);
            lastNonce = hex(n, sizeof n);
        }
        // The same decimal text is signed and sent. The signed message is five parts joined by
        // newlines: method, target, time, nonce, body; an empty body still leaves the newline
        // after the nonce.
        std::string time = std::to_string(lastTime);
        // Kept apart on purpose: a second implementation the shared protocol/RequestSignature is checked against.
        std::string message = method + "\n" + signing.signedTarget.value_or(target) + "\n" + time + "\n" + lastNonce +
                              "\n" + signing.signedBody.value_or(body);
        std::string secret = secretBytes();
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
        crypto_auth_hmacsha256_final(&state, mac);
        std::string signature = hex(mac, sizeof mac);
        // The first digit always changes ('0' to '1', anything else to '0'), so the signature is
        // wrong but keeps its length and alphabet.
        if (signing.tamper) signature[0] = signature[0] == '0' ? '1' : '0';
        // curl_slist_append copies the text, so these temporaries may go at the end of the
        // statement.
        list = curl_slist_append(list,
                                 ("X-Torvalo-Key: " + (signing.apiKey.empty() ? apiKeyHex() : signing.apiKey)).c_str());
        list = curl_slist_append(list, ("X-Torvalo-Time: " + time).c_str());
        list = curl_slist_append(list, ("X-Torvalo-Nonce: " + lastNonce).c_str());
        list = curl_slist_append(list, ("X-Torvalo-Signature: " + signature).c_str());
    }
    if (!token.empty()) list = curl_slist_append(list, ("Authorization: Bearer " + token).c_str());
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    // On a timeout or connection failure the status stays 0, which tells it apart from an HTTP
    // answer.
    if (curl_easy_perform(curl_) == CURLE_OK) {
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
        char* type = nullptr;
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type);
        if (type) reply.contentType = type;
    }
    // The handle uses the list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(list);
    return reply;
}

Reply TestClient::createUser(const std::string& name, const std::string& password, const std::string& email) {
    cJSON* body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "name", name.c_str());
    cJSON_AddStringToObject(body, "password", password.c_str());
    cJSON_AddStringToObject(body, "email", email.empty() ? (name + "@players.test").c_str() : email.c_str());
    char* text = cJSON_PrintUnformatted(body);
    Reply r = call("POST", "/v1/users", text);
    cJSON_free(text);
    cJSON_Delete(body);
    // Another status leaves the earlier token in place.
    if (r.status == 200) token = jsonString(r.json(), "token");
    return r;
}

}  // namespace servertest
