#include "server/PushWaiters.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "server/Log.h"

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
    }
    if (any) changed_.notify_all();
}

void PushWaiters::wakeAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Waiter& w : waiters_) w.check = true;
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
        waiters_.splice(waiters_.end(), keep);
    }
}

PgListener::PgListener(std::string conninfo, PushWaiters& waiters) : conninfo_(std::move(conninfo)), waiters_(waiters) {}

PgListener::~PgListener() { stop(); }

void PgListener::start() { thread_ = std::thread([this] { run(); }); }

void PgListener::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

void PgListener::run() {
    PGconn* conn = nullptr;
    auto stopping = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    };
    while (!stopping()) {
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            if (conn) PQfinish(conn);
            conn = PQconnectdb(conninfo_.c_str());
            PGresult* r = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, "LISTEN torvalo_push") : nullptr;
            bool listening = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!listening) {
                logLine("push: cannot listen for messages of other processes; retrying");
                PQfinish(conn);
                conn = nullptr;
                std::this_thread::sleep_for(std::chrono::seconds(1));
                continue;
            }
            // Anything sent while we were not listening: every waiter reads its queue again.
            waiters_.wakeAll();
        }
        pollfd fd{PQsocket(conn), POLLIN, 0};
        if (poll(&fd, 1, 250) > 0) {
            if (!PQconsumeInput(conn)) continue;
            while (PGnotify* n = PQnotifies(conn)) {
                waiters_.wake(std::strtoll(n->extra, nullptr, 10));
                PQfreemem(n);
            }
        }
    }
    if (conn) PQfinish(conn);
}

}  // namespace svc
