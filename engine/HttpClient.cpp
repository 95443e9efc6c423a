// The HTTP client on libcurl's multi interface, driven by poll() from the frame step.
//
// At most one easy handle is attached to the multi handle at any time: that keeps completions in
// the order requests were sent without any reordering buffer, and matches how the game uses HTTP
// (a few small downloads). poll() calls curl_multi_perform, which only does the socket work that is
// ready now, so a frame is never held up by the network.
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <cstring>

#include "engine/Log.h"

namespace tvo {

struct HttpClient::Active {
    HttpRequest* request = nullptr;  // retained
    HttpResponse* response = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    bool tooLarge = false;
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* userp) {
    auto* active = static_cast<HttpClient::Active*>(userp);
    size_t n = size * count;
    auto* body = active->response->getResponseData();
    if (body->size() + n > HttpClient::kMaxResponseBytes) {
        active->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    body->insert(body->end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* userp) {
    auto* active = static_cast<HttpClient::Active*>(userp);
    size_t n = size * count;
    auto* headers = active->response->getResponseHeaders();
    if (headers->size() + n > 64 * 1024) {
        active->tooLarge = true;
        return 0;
    }
    headers->insert(headers->end(), data, data + n);
    return n;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    cancelAll();
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::setTimeoutForConnect(int seconds) { m_connectTimeout = seconds > 0 ? seconds : 1; }
void HttpClient::setTimeoutForRead(int seconds) { m_readTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    m_queue.push_back(request);
    m_log.push_back({HttpRequest::typeName(request->getRequestType()), request->getUrl(), request->getTag()});
}

size_t HttpClient::pendingCount() const { return m_queue.size() + (m_active ? 1 : 0); }

bool HttpClient::startNext() {
    while (!m_active && !m_queue.empty()) {
        HttpRequest* request = m_queue.front();
        m_queue.pop_front();
        auto* active = new Active();
        active->request = request;
        active->response = new HttpResponse(request);
        CURL* easy = curl_easy_init();
        active->easy = easy;
        m_active = active;
        if (!easy) {
            std::strncpy(active->errorBuffer, "cannot create a transfer", CURL_ERROR_SIZE - 1);
            finishActive(CURLE_FAILED_INIT);
            continue;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request->getUrl().c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(m_readTimeout));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, active);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, active);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxResponseBytes));
        curl_easy_setopt(easy, CURLOPT_PRIVATE, active);
        const auto& body = request->getRequestData();
        // Never a null body pointer: curl would then read the body from its read call-back (stdin).
        const char* bodyData = body.empty() ? "" : body.data();
        switch (request->getRequestType()) {
            case HttpRequest::Type::GET:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case HttpRequest::Type::POST:
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodyData);
                break;
            case HttpRequest::Type::PUT:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodyData);
                break;
            case HttpRequest::Type::DELETE:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                if (!body.empty()) {
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
                    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodyData);
                }
                break;
        }
        for (const auto& h : request->getHeaders()) active->headers = curl_slist_append(active->headers, h.c_str());
        if (active->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);
        CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
        if (rc != CURLM_OK) {
            std::strncpy(active->errorBuffer, curl_multi_strerror(rc), CURL_ERROR_SIZE - 1);
            finishActive(CURLE_FAILED_INIT);
            continue;
        }
        return true;
    }
    return m_active != nullptr;
}

void HttpClient::finishActive(int curlCode) {
    Active* active = m_active;
    m_active = nullptr;
    HttpResponse* response = active->response;
    if (active->easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), active->easy);
        long code = 0;
        curl_easy_getinfo(active->easy, CURLINFO_RESPONSE_CODE, &code);
        if (curlCode == CURLE_OK) {
            response->setResponseCode(code);
            response->setSucceed(code >= 200 && code < 300);
            if (!response->isSucceed()) response->setErrorBuffer("HTTP status " + std::to_string(code));
        } else {
            response->setResponseCode(0);
            response->setSucceed(false);
            if (active->tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
                response->setErrorBuffer("response too large");
                response->getResponseData()->clear();
            } else {
                response->setErrorBuffer(active->errorBuffer[0] ? active->errorBuffer
                                                                : curl_easy_strerror(CURLcode(curlCode)));
            }
        }
        curl_easy_cleanup(active->easy);
    } else {
        response->setErrorBuffer(active->errorBuffer);
    }
    if (active->headers) curl_slist_free_all(active->headers);
    if (!response->isSucceed())
        log("HTTP: %s %s failed: %s", HttpRequest::typeName(active->request->getRequestType()),
            active->request->getUrl().c_str(), response->getErrorBuffer());
    // The completion may send new requests (queued behind the others) or cancel everything.
    HttpRequest* request = active->request;
    delete active;
    HttpRequest::Callback cb = request->getResponseCallback();
    if (cb) cb(this, response);
    response->release();
    request->release();
}

void HttpClient::poll() {
    if (!m_multi) return;
    for (int round = 0; round < 4; ++round) {
        if (!startNext()) return;
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(m_multi), &running);
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(m_multi), &left)) {
            if (msg->msg == CURLMSG_DONE && m_active && msg->easy_handle == m_active->easy) {
                finishActive(msg->data.result);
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
    if (!m_multi || !m_active || timeoutMs <= 0) return;
    int ready = 0;
    curl_multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, timeoutMs, &ready);
}

void HttpClient::cancelAll() {
    for (HttpRequest* r : m_queue) r->release();
    m_queue.clear();
    if (m_active) {
        Active* active = m_active;
        m_active = nullptr;
        if (active->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(m_multi), active->easy);
            curl_easy_cleanup(active->easy);
        }
        if (active->headers) curl_slist_free_all(active->headers);
        active->response->release();
        active->request->release();
        delete active;
    }
}

}  // namespace tvo
