// One HTTP request: method, URL, headers, body, a tag returned with the response and the
// completion called on the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace tvo {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    [[nodiscard]] static HttpRequest* create();
    // An empty GET request.
    [[nodiscard]] bool init() { return true; }

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    // "Name: value" lines.
    void setHeaders(std::vector<std::string> headers) { m_headers = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void setRequestData(const char* data, size_t len) { m_body.assign(data, data + len); }
    const std::vector<char>& getRequestData() const { return m_body; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& getTag() const { return m_tag; }
    void setResponseCallback(Callback cb) { m_callback = std::move(cb); }
    const Callback& getResponseCallback() const { return m_callback; }

    // Time-outs of this request alone (zero: the client's).
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
        m_connectTimeout = connect;
        m_totalTimeout = total;
    }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds totalTimeout() const { return m_totalTimeout; }
    // Only look the host up and connect; it succeeds (status 0, no body) when the connection is made.
    void setConnectOnly(bool connectOnly) { m_connectOnly = connectOnly; }
    bool isConnectOnly() const { return m_connectOnly; }
    // A smaller cap on the answer's body than the client's (zero: the client's).
    void setMaxResponseBytes(size_t bytes) { m_maxResponseBytes = bytes; }
    size_t maxResponseBytes() const { return m_maxResponseBytes; }

    static const char* typeName(Type type);

private:
    Type m_type = Type::GET;
    std::string m_url;
    std::vector<std::string> m_headers;
    std::vector<char> m_body;
    std::string m_tag;
    Callback m_callback;
    std::chrono::milliseconds m_connectTimeout{0};
    std::chrono::milliseconds m_totalTimeout{0};
    bool m_connectOnly = false;
    size_t m_maxResponseBytes = 0;
};

}  // namespace tvo
