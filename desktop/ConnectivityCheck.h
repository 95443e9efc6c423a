// Whether a service's address accepts a TCP connection, found out without ever waiting:
// start() begins a check, poll() moves it forward and returns at once, and the answer of the last
// finished check is kept until the next one finishes.
//
// A check is a connect-only request on an HTTP client of its own: the transport looks the host up
// (a name without blocking) and tries its addresses, within the connect timeout; no request is sent.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/HttpClient.h"

namespace tvo::desktop {

class ConnectivityCheck {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{1500};

    // `url`: "scheme://host[:port]/..."; without a port, 443 for https and 80 otherwise.
    explicit ConnectivityCheck(std::string url, std::unique_ptr<HttpTransport> transport = makeDefaultHttpTransport());

    // Begins a check (nothing when one is running).
    void start();
    // Moves a running check forward without waiting.
    void poll() { m_http.poll(); }
    bool isRunning() const { return m_running; }
    // The answer of the last finished check (false before the first one finishes).
    bool reachable() const { return m_reachable; }
    // How many checks have finished.
    unsigned finishedCount() const { return m_finished; }

    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

private:
    std::string m_url;
    HttpClient m_http;
    bool m_running = false;
    bool m_reachable = false;
    unsigned m_finished = 0;
    std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;
};

}  // namespace tvo::desktop
