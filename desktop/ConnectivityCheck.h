// Whether a service's address accepts a TCP connection, found out without ever waiting:
// start() begins a check, poll() moves it forward and returns at once, and the answer of the last
// finished check is kept until the next one finishes.
//
// A check looks the host up (a numeric address at once, a name through the resolver's
// asynchronous lookup), then tries each address it got with a non-blocking connect, each for at
// most the connect timeout.
#pragma once

#include <chrono>
#include <string>

struct addrinfo;

namespace tvo::desktop {

class ConnectivityCheck {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{1500};

    // `url`: "scheme://host[:port]/..."; without a port, 443 for https and 80 otherwise.
    explicit ConnectivityCheck(std::string url);
    ~ConnectivityCheck();
    ConnectivityCheck(const ConnectivityCheck&) = delete;
    ConnectivityCheck& operator=(const ConnectivityCheck&) = delete;

    // Begins a check (nothing when one is running).
    void start();
    // Moves a running check forward without waiting.
    void poll();
    bool isRunning() const { return m_phase != Phase::Idle; }
    // The answer of the last finished check (false before the first one finishes).
    bool reachable() const { return m_reachable; }
    // How many checks have finished.
    unsigned finishedCount() const { return m_finished; }

    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    // Host and port of a "scheme://host[:port]/..." address; false when it names no host.
    static bool hostAndPort(const std::string& url, std::string& host, std::string& port);

private:
    enum class Phase { Idle, LookingUp, Connecting };
    struct Lookup;

    void finish(bool reachable);
    void lookupDone(addrinfo* found);
    // Starts connecting to the next address; finishes the check when none is left.
    void connectNext();
    void closeSocket();

    std::string m_url;
    Phase m_phase = Phase::Idle;
    bool m_reachable = false;
    unsigned m_finished = 0;
    std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;

    Lookup* m_lookup = nullptr;  // the resolver's request while a name is looked up
    addrinfo* m_addresses = nullptr;
    addrinfo* m_next = nullptr;  // the address to try after the current one
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace tvo::desktop
