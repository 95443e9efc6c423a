// The HTTP client: libcurl's multi interface, polled from the frame step on the main thread.
//
// Requests go out one at a time in the order they were sent; the rest wait in a queue. poll() never
// blocks: it lets curl move the transfer on the wire forward, and when it finishes calls the
// completion, then starts the next request. So completions run inside Director::mainLoop, in the
// order the requests were issued. Response bodies are capped at 8 MiB: a larger answer fails with
// "response too large". Only http and https URLs are fetched; redirects are not followed.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"

namespace tvo {

class HttpClient {
public:
    static constexpr size_t kMaxResponseBytes = 8u << 20;

    static HttpClient* getInstance();
    ~HttpClient();

    // Queues the request (retained until its completion has run).
    void send(HttpRequest* request);
    // Seconds allowed to establish the connection (default 30).
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return m_connectTimeout; }
    // Seconds allowed for the whole transfer once started (default 60).
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return m_readTimeout; }

    // Moves the transfer forward without waiting; runs the completion of a finished request.
    void poll();
    // Waits up to timeoutMs for the transfer on the wire to have work (an answer arriving), without
    // running anything; returns at once when nothing is on the wire. For a host that waits for an
    // answer between frames; the frame step never waits.
    void waitForActivity(int timeoutMs);
    // Requests sent whose completion has not run yet (queued plus the one on the wire).
    size_t pendingCount() const;

    struct LogEntry {
        std::string method, url, tag;
    };
    // Every request sent, in order, for dumps.
    const std::vector<LogEntry>& requestLog() const { return m_log; }
    void clearRequestLog() { m_log.clear(); }

    // Drops queued requests and aborts the one on the wire; no completion runs for them.
    void cancelAll();

    struct Active;  // the transfer on the wire (internal)

private:
    HttpClient();
    bool startNext();
    void finishActive(int curlCode);

    void* m_multi = nullptr;     // CURLM*
    Active* m_active = nullptr;  // the request on the wire
    std::deque<HttpRequest*> m_queue;
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    std::vector<LogEntry> m_log;
};

}  // namespace tvo
