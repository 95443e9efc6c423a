// A fixed set of database connections shared by the request threads: a thread takes a free one,
// waiting while all are in use, and gives it back when done.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace svc {

template <class Conn>
class ConnectionPool {
public:
    // Adds an open connection (before the pool is shared); returns it.
    Conn& add(std::unique_ptr<Conn> conn) {
        all_.push_back(std::move(conn));
        free_.push_back(all_.back().get());
        return *all_.back();
    }
    bool empty() const { return all_.empty(); }
    Conn& front() { return *all_.front(); }

    Conn* take() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !free_.empty(); });
        Conn* conn = free_.back();
        free_.pop_back();
        return conn;
    }

    void give(Conn* conn) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(conn);
        }
        ready_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Conn>> all_;
    std::vector<Conn*> free_;
};

}  // namespace svc
