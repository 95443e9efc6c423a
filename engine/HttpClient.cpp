// The HTTP client over an HttpTransport, driven by poll() from the frame step.
//
// At most one request is on the wire at any time: that keeps completions in the order requests
// were sent without any reordering buffer, and matches how the game uses HTTP (a few small
// downloads).
#include "engine/HttpClient.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

namespace tvo {

HttpClient* HttpClient::getInstance() {
    static HttpClient instance(makeDefaultHttpTransport());
    return &instance;
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : m_transport(std::move(transport)) {}

HttpClient::~HttpClient() { cancelAll(); }

void HttpClient::setTimeoutForConnect(int seconds) { m_connectTimeout = seconds > 0 ? seconds : 1; }
void HttpClient::setTimeoutForRead(int seconds) { m_readTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    m_queue.push_back(request);
    if (!m_quiet)
        m_log.push_back({HttpRequest::typeName(request->getRequestType()), request->getUrl(), request->getTag()});
}

size_t HttpClient::pendingCount() const { return m_queue.size() + (m_active ? 1 : 0); }

bool HttpClient::startNext() {
    if (m_active || m_queue.empty()) return m_active != nullptr;
    HttpRequest* request = m_queue.front();
    m_queue.pop_front();
    HttpTransferOptions o;
    o.method = HttpRequest::typeName(request->getRequestType());
    o.url = request->getUrl();
    o.headers = request->getHeaders();
    o.body = request->getRequestData();
    o.connectTimeout = request->connectTimeout().count() > 0 ? request->connectTimeout()
                                                             : std::chrono::seconds(m_connectTimeout);
    o.totalTimeout = request->totalTimeout().count() > 0 ? request->totalTimeout()
                                                         : std::chrono::seconds(m_readTimeout);
    o.connectOnly = request->isConnectOnly();
    o.maxResponseBytes = request->maxResponseBytes() > 0 ? std::min(request->maxResponseBytes(), kMaxResponseBytes)
                                                         : kMaxResponseBytes;
    m_active = request;
    m_activeId = m_transport->start(std::move(o));
    return true;
}

void HttpClient::finishActive(HttpTransferResult result) {
    HttpRequest* request = m_active;
    m_active = nullptr;
    m_activeId = 0;
    auto* response = new HttpResponse(request);
    switch (result.outcome) {
        case HttpTransferResult::Outcome::Answered:
            if (request->isConnectOnly()) {
                response->setSucceed(true);
                break;
            }
            response->setResponseCode(result.status);
            response->setSucceed(result.status >= 200 && result.status < 300);
            if (!response->isSucceed()) response->setErrorBuffer("HTTP status " + std::to_string(result.status));
            *response->getResponseData() = std::move(result.body);
            break;
        case HttpTransferResult::Outcome::TooLarge: response->setErrorBuffer("response too large"); break;
        case HttpTransferResult::Outcome::Failed:
            response->setErrorBuffer(result.error.empty() ? "the transfer failed" : result.error);
            // What arrived before the failure stays readable, as it came.
            *response->getResponseData() = std::move(result.body);
            break;
    }
    *response->getResponseHeaders() = std::move(result.headers);
    if (!response->isSucceed() && !m_quiet)
        log("HTTP: %s %s failed: %s", HttpRequest::typeName(request->getRequestType()), request->getUrl().c_str(),
            response->getErrorBuffer());
    // The completion may send new requests (queued behind the others) or cancel everything.
    HttpRequest::Callback cb = request->getResponseCallback();
    if (cb) cb(this, response);
    response->release();
    request->release();
}

void HttpClient::poll() {
    for (int round = 0; round < 4; ++round) {
        if (!startNext()) return;
        m_finished.clear();
        m_transport->poll(m_finished);
        bool finished = false;
        for (HttpTransport::Finished& f : m_finished) {
            if (m_active && f.id == m_activeId) {
                finishActive(std::move(f.result));
                finished = true;
                break;
            }
        }
        // A finished transfer lets the next one start in the same frame; an unfinished one waits
        // for the next frame.
        if (!finished) return;
    }
}

void HttpClient::waitForActivity(int timeoutMs) {
    if (m_active) m_transport->waitForActivity(timeoutMs);
}

void HttpClient::cancelAll() {
    for (HttpRequest* r : m_queue) r->release();
    m_queue.clear();
    if (m_active) {
        HttpRequest* request = m_active;
        m_active = nullptr;
        m_transport->cancel(m_activeId);
        m_activeId = 0;
        request->release();
    }
}

}  // namespace tvo
