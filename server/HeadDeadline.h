// A deadline for the head of every request (request line and headers). The HTTP library's own timeout
// restarts with every byte, so a client sending one byte every few seconds could hold a connection for
// minutes; this watch shuts such a connection down once its head has taken longer than allowed. A
// kept-alive connection gets the idle allowance plus the head allowance for its next head.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace svc {

class HeadDeadline {
public:
    using Clock = std::chrono::steady_clock;
    HeadDeadline(Clock::duration headAllowance, Clock::duration idleAllowance);
    ~HeadDeadline();
    void start();
    void stop();

    // The connection `key` (its socket `fd`) was accepted: its first head must arrive in time.
    void opened(const void* key, int fd);
    // Its head is complete: no deadline until the request is done.
    void headDone(const void* key);
    // A request on it is done: the next head (after an idle pause) must arrive in time.
    void requestDone(const void* key);
    // The library closes it (called before its socket is closed, so a shutdown never hits a reused one).
    void closed(const void* key);

private:
    struct Watched {
        int fd = -1;
        bool waitingForHead = true;
        Clock::time_point deadline;
    };
    void run();

    Clock::duration m_head, m_idle;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::unordered_map<const void*, Watched> m_connections;
    unsigned long long m_cut = 0;  // connections cut since the last log line
    Clock::time_point m_lastLogged{};
    std::thread m_thread;
};

}  // namespace svc
