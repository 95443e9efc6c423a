// Long polls of push devices. A device's fetch that finds its queue empty waits here instead of on a
// thread: one thread re-reads the queue when a message for that device was queued (by this process, or
// by another one sharing the database, see Store::listenForMessages) and answers at the deadline otherwise.
// A waiter registered after a message was queued still sees it: the first read happens after
// registration.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Store.h"

namespace svc {

class PushWaiters {
public:
    using Done = std::function<void(Outcome, std::vector<MessageRow>)>;
    PushWaiters(Store& store, int64_t messageMaxAge, size_t fetchLimit);
    ~PushWaiters();

    void start();
    // Answers every waiter (with what its queue holds) and stops the thread.
    void stop();
    void wait(int64_t deviceId, int64_t deadlineMs, Done done);
    void wake(int64_t deviceId);
    void wakeAll();
    size_t waiting();

private:
    struct Waiter {
        int64_t deviceId;
        int64_t deadlineMs;
        bool check;  // read the queue at the next turn
        Done done;
    };
    void run();
    uint64_t m_wakes = 0;  // wakes so far (under m_mutex), so run() sees one that came while it read

    Store& m_store;
    int64_t m_maxAge;
    size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Waiter> m_waiters;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace svc
