// Long polls of push devices. A device's fetch that finds its queue empty waits here instead of on a
// thread: one thread re-reads the queue when a message for that device was queued (by this process, or
// by another one through PostgreSQL's NOTIFY, see PgListener) and answers at the deadline otherwise.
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

    Store& store_;
    int64_t maxAge_;
    size_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Waiter> waiters_;
    bool stopping_ = false;
    std::thread thread_;
};

// Listens on PostgreSQL's "torvalo_push" channel with a connection of its own and wakes the waiters
// of each device named; after a lost connection it reconnects and wakes everybody.
class PgListener {
public:
    PgListener(std::string conninfo, PushWaiters& waiters);
    ~PgListener();
    void start();
    void stop();

private:
    void run();
    std::string conninfo_;
    PushWaiters& waiters_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace svc
