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
    uint64_t wakes_ = 0;  // wakes so far (under mutex_), so run() sees one that came while it read

    Store& store_;
    int64_t maxAge_;
    size_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Waiter> waiters_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace svc
