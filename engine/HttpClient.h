// The HTTP client, polled from the frame step on the main thread; the wire work is its transport's
// (HttpTransport: libcurl by default).
//
// Requests go out one at a time in the order they were sent; the rest wait in a queue. poll() never
// blocks: it lets the transport move the transfer on the wire forward, and when it finishes calls
// the completion, then starts the next request. So completions run inside Director::mainLoop, in
// the order the requests were issued. Response bodies are capped at 8 MiB (or the request's own
// cap): a larger answer fails with "response too large". Only http and https URLs are fetched;
// redirects are not followed.
//
// The game uses the shared instance; a part that must not wait behind the game's requests (the
// push device's long poll, the connectivity check) has an instance of its own.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/HttpTransport.h"

namespace tvo {

class HttpClient {
public:
    static constexpr size_t kMaxResponseBytes = 8u << 20;

    // The game's instance, on this build's default transport.
    static HttpClient* getInstance();
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request (retained until its completion has run).
    void send(HttpRequest* request);
    // Seconds allowed to establish the connection (default 30), unless the request sets its own.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return m_connectTimeout; }
    // Seconds allowed for the whole transfer once started (default 60), unless the request sets
    // its own.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return m_readTimeout; }
    // A quiet client logs no failures and keeps no request log: for one whose URLs carry
    // credentials, or that runs for the whole session.
    void setQuiet(bool quiet) { m_quiet = quiet; }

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

private:
    bool startNext();
    void finishActive(HttpTransferResult result);

    std::unique_ptr<HttpTransport> m_transport;
    HttpRequest* m_active = nullptr;  // the request on the wire (retained)
    HttpTransport::Id m_activeId = 0;
    std::deque<HttpRequest*> m_queue;
    std::vector<HttpTransport::Finished> m_finished;  // reused by poll()
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    bool m_quiet = false;
    std::vector<LogEntry> m_log;
};

}  // namespace tvo
