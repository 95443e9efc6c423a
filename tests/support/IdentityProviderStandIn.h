// A stand-in for the identity provider on 127.0.0.1 at a port the system picks (libmicrohttpd, on its
// own thread), answering the token-inspection call as the real provider does:
//   GET /debug_token?input_token=T&access_token=APPID|SECRET
//   200 {"data":{"app_id":A,"type":"USER","is_valid":V,"expires_at":E,"user_id":U}}
//   400 {"error":{...}} for an app access token other than this app's, or an unknown token.
// Tests hand it the tokens it knows and can make it answer 500 or hold its answers.
#pragma once

#include <microhttpd.h>
#include <netinet/in.h>

#include <cJSON.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

// Requests are answered on the library's thread while the test changes the state from its own. The
// mutex guards the token table, and the failure switch and the request counter are atomic.
class IdentityProviderStandIn {
public:
    // The valid flag and the expiry are separate, so a test can describe a token that was
    // withdrawn before its time ran out. The answer reports a token as valid only when both allow
    // it.
    struct Token {
        std::string userId;
        std::string appId;  // the app the token was issued to
        int64_t expiresAt;  // Unix time
        bool valid = true;
    };

    // The port in addr stays zero, which lets the system choose a free one. When the daemon cannot
    // start, the port remains 0 and isRunning() is false, so a test should check that before using
    // url().
    IdentityProviderStandIn(std::string appId, std::string appSecret)
        : m_appId(std::move(appId)), m_appSecret(std::move(appSecret)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr,
                                    &IdentityProviderStandIn::answer, this, MHD_OPTION_SOCK_ADDR, &addr,
                                    MHD_OPTION_END);
        if (!m_daemon) return;
        // The chosen port is known only once the socket is bound, so it is asked back from the
        // daemon.
        if (const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)) m_port = info->port;
    }
    ~IdentityProviderStandIn() {
        // Stopping the daemon ends its thread before the members are destroyed, so no answer can
        // run on a half-destroyed object.
        if (m_daemon) MHD_stop_daemon(m_daemon);
    }
    // The daemon keeps this object's address as the callback argument, so the object must stay
    // where it was built.
    IdentityProviderStandIn(const IdentityProviderStandIn&) = delete;
    IdentityProviderStandIn& operator=(const IdentityProviderStandIn&) = delete;

    bool isRunning() const { return m_daemon && m_port != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // A token issued to this app for `userId`, valid for an hour.
    std::string issue(const std::string& userId) {
        // The counter keeps tokens for the same user apart: two calls for user 7 on a new object
        // give EAAT7x1 and EAAT7x2.
        const std::string token = "EAAT" + userId + "x" + std::to_string(++m_issued);
        know(token, {userId, m_appId, nowSeconds() + 3600, true});
        return token;
    }
    // Replaces the details of a token that is already known, so a test can expire or invalidate
    // one it issued earlier.
    void know(const std::string& token, Token details) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tokens[token] = std::move(details);
    }
    // Every answer from now on is a 500 (the provider is down).
    void failEverything(bool fail) { m_failing = fail; }
    // How many inspections were asked for.
    int inspections() const { return m_inspections; }

    // Uses the system clock because expiry times are Unix times; a steady clock has no fixed epoch
    // to compare them with.
    static int64_t nowSeconds() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

private:
    static MHD_Result send(MHD_Connection* connection, unsigned status, const std::string& body) {
        // The library has to copy the body, since the string may be gone before the response is
        // sent.
        MHD_Response* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                                 MHD_RESPMEM_MUST_COPY);
        // Returning MHD_NO makes the library close the connection without an answer.
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", "application/json");
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        // Queuing takes its own reference to the response, so this only gives up the one held
        // here.
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result answer(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char*, size_t*, void**) {
        auto* provider = static_cast<IdentityProviderStandIn*>(self);
        // Counted before any check, so refused requests, unknown paths and simulated failures
        // count too.
        ++provider->m_inspections;
        if (provider->m_failing) return send(connection, 500, "{\"error\":{\"message\":\"down\"}}");
        if (std::strcmp(method, "GET") != 0 || std::strcmp(url, "/debug_token") != 0)
            return send(connection, 404, "{\"error\":{\"message\":\"unknown path\"}}");
        const char* input = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "input_token");
        const char* access = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "access_token");
        // With app id 12 and secret s the caller has to send exactly "12|s"; a missing parameter
        // is refused the same way.
        if (!access || provider->m_appId + "|" + provider->m_appSecret != access)
            return send(connection, 400, "{\"error\":{\"message\":\"invalid app access token\",\"code\":190}}");
        Token token;
        {
            std::lock_guard<std::mutex> lock(provider->m_mutex);
            // A request without input_token is treated like one with an unknown token.
            auto found = input ? provider->m_tokens.find(input) : provider->m_tokens.end();
            if (found == provider->m_tokens.end())
                return send(connection, 400, "{\"error\":{\"message\":\"invalid token\",\"code\":190}}");
            // The entry is copied under the lock, so the answer can be built without holding it
            // even if know() replaces the entry meanwhile.
            token = found->second;
        }
        cJSON* root = cJSON_CreateObject();
        cJSON* data = cJSON_AddObjectToObject(root, "data");
        cJSON_AddStringToObject(data, "app_id", token.appId.c_str());
        cJSON_AddStringToObject(data, "type", "USER");
        // A known token that is expired or marked invalid still gets status 200, with is_valid
        // false. A token whose expiry equals the current second already counts as expired.
        cJSON_AddBoolToObject(data, "is_valid", token.valid && token.expiresAt > nowSeconds());
        // cJSON stores numbers as double, which holds Unix seconds exactly.
        cJSON_AddNumberToObject(data, "expires_at", static_cast<double>(token.expiresAt));
        cJSON_AddStringToObject(data, "user_id", token.userId.c_str());
        char* text = cJSON_PrintUnformatted(root);
        // The text is null when printing fails, and an empty object is sent then. The copy has to
        // be made before the text is freed.
        const std::string body = text ? text : "{}";
        cJSON_free(text);
        cJSON_Delete(root);
        return send(connection, 200, body);
    }

    std::string m_appId, m_appSecret;
    MHD_Daemon* m_daemon = nullptr;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Token> m_tokens;
    std::atomic<bool> m_failing{false};
    std::atomic<int> m_inspections{0};
    int m_issued = 0;
};
