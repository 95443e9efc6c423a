/*
 * Parks polls in m_waiters until run(), on its own thread, answers them. wait(), wake(), wakeAll()
 * and stop() change the list or its flags under m_mutex and then signal m_changed. run() moves the
 * due waiters to a private list, reads the store and calls their callbacks with the lock released,
 * and puts back those with nothing to deliver yet.
 */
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
    : m_store(store), m_maxAge(messageMaxAge), m_limit(fetchLimit) {}

PushWaiters::~PushWaiters() { stop(); }

void PushWaiters::start() {
    m_thread = std::thread([this] { run(); });
}

void PushWaiters::stop() {
    {
        // The flag is set under the lock so that run() cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void PushWaiters::wait(int64_t deviceId, int64_t deadlineMs, Done done) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopping) {
            m_waiters.push_back({deviceId, deadlineMs, true, std::move(done)});
            done = nullptr;
        }
    }
    // Still set only when the pool is stopping: run() may be gone, so the caller's own thread
    // gives the empty answer, outside the lock.
    if (done) {
        done(Outcome::Ok, {});
        return;
    }
    m_changed.notify_all();
}

void PushWaiters::wake(int64_t deviceId) {
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Waiter& w : m_waiters)
            if (w.deviceId == deviceId) any = w.check = true;
        // A waiter of this device may be out reading its queue right now; run() reads again.
        ++m_wakes;
    }
    if (any) m_changed.notify_all();
}

void PushWaiters::wakeAll() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Waiter& w : m_waiters) w.check = true;
        ++m_wakes;
    }
    m_changed.notify_all();
}

size_t PushWaiters::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiters.size();
}

void PushWaiters::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        int64_t now = nowMs();
        std::list<Waiter> due;
        int64_t next = now + 60000;
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (m_stopping || it->check || it->deadlineMs <= now) {
                // The iterator steps on before the splice, which takes the node into the other
                // list.
                auto current = it++;
                due.splice(due.end(), m_waiters, current);
            } else {
                if (it->deadlineMs < next) next = it->deadlineMs;
                ++it;
            }
        }
        if (due.empty()) {
            if (m_stopping) return;
            m_changed.wait_for(lock, std::chrono::milliseconds(next - now));
            continue;
        }
        // If stop() comes after this copy, the kept waiters go back to the list and the next turn
        // takes them all.
        bool stopping = m_stopping;
        const uint64_t wakesBefore = m_wakes;
        lock.unlock();
        std::list<Waiter> keep;
        for (Waiter& w : due) {
            std::vector<MessageRow> messages;
            // Milliseconds become seconds before the age is taken off: 5000000 with an age of 600
            // gives 4400.
            Outcome o = m_store.fetchMessages(w.deviceId, now / 1000 - m_maxAge, m_limit, messages);
            // A failed read is answered at once rather than retried.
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
        if (m_wakes != wakesBefore)
            for (Waiter& w : keep) w.check = true;
        m_waiters.splice(m_waiters.end(), keep);
    }
}

}  // namespace svc
