#include "server/PushWaiters.h"

#include <chrono>

namespace svc {

namespace {
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

PushWaiters::PushWaiters(Store& store, int64_t messageMaxAge, size_t fetchLimit)
    : store_(store), maxAge_(messageMaxAge), limit_(fetchLimit) {}

PushWaiters::~PushWaiters() { stop(); }

void PushWaiters::start() { thread_ = std::thread([this] { run(); }); }

void PushWaiters::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PushWaiters::wait(int64_t deviceId, int64_t deadlineMs, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            waiters_.push_back({deviceId, deadlineMs, true, std::move(done)});
            done = nullptr;
        }
    }
    if (done) {
        done(Outcome::Ok, {});
        return;
    }
    changed_.notify_all();
}

void PushWaiters::wake(int64_t deviceId) {
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Waiter& w : waiters_)
            if (w.deviceId == deviceId) any = w.check = true;
        // A waiter of this device may be out reading its queue right now; run() reads again.
        ++wakes_;
    }
    if (any) changed_.notify_all();
}

void PushWaiters::wakeAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Waiter& w : waiters_) w.check = true;
        ++wakes_;
    }
    changed_.notify_all();
}

size_t PushWaiters::waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_.size();
}

void PushWaiters::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        int64_t now = nowMs();
        std::list<Waiter> due;
        int64_t next = now + 60000;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (stopping_ || it->check || it->deadlineMs <= now) {
                auto current = it++;
                due.splice(due.end(), waiters_, current);
            } else {
                if (it->deadlineMs < next) next = it->deadlineMs;
                ++it;
            }
        }
        if (due.empty()) {
            if (stopping_) return;
            changed_.wait_for(lock, std::chrono::milliseconds(next - now));
            continue;
        }
        bool stopping = stopping_;
        const uint64_t wakesBefore = wakes_;
        lock.unlock();
        std::list<Waiter> keep;
        for (Waiter& w : due) {
            std::vector<MessageRow> messages;
            Outcome o = store_.fetchMessages(w.deviceId, now / 1000 - maxAge_, limit_, messages);
            if (o == Outcome::Ok && messages.empty() && !stopping && w.deadlineMs > nowMs()) {
                w.check = false;
                keep.push_back(std::move(w));
            } else {
                w.done(o, std::move(messages));
            }
        }
        lock.lock();
        // A wake that came while these waiters were out may be for a message their read missed:
        // they read again at once instead of sleeping until their deadline.
        if (wakes_ != wakesBefore)
            for (Waiter& w : keep) w.check = true;
        waiters_.splice(waiters_.end(), keep);
    }
}

}  // namespace svc
