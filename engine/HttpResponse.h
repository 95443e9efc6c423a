// The outcome of an HttpRequest, handed to its completion.
#pragma once

#include <string>
#include <vector>

#include "engine/HttpRequest.h"
#include "engine/Ref.h"

namespace tvo {

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return m_request; }
    // True for a completed transfer with a 2xx status.
    bool isSucceed() const { return m_succeed; }
    // The HTTP status; 0 when the transfer failed (no answer, time-out, refused, too large).
    long getResponseCode() const { return m_code; }
    std::vector<char>* getResponseData() { return &m_data; }
    const std::vector<char>& responseData() const { return m_data; }
    std::vector<char>* getResponseHeaders() { return &m_headers; }
    // Why it failed ("" on success).
    const char* getErrorBuffer() const { return m_error.c_str(); }

    void setSucceed(bool v) { m_succeed = v; }
    void setResponseCode(long code) { m_code = code; }
    void setErrorBuffer(std::string text) { m_error = std::move(text); }

private:
    HttpRequest* m_request;
    bool m_succeed = false;
    long m_code = 0;
    std::vector<char> m_data;
    std::vector<char> m_headers;
    std::string m_error;
};

}  // namespace tvo
