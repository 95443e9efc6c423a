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
        m_all.push_back(std::move(conn));
        m_free.push_back(m_all.back().get());
        return *m_all.back();
    }
    bool empty() const { return m_all.empty(); }
    Conn& front() { return *m_all.front(); }

    Conn* take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_free.empty(); });
        Conn* conn = m_free.back();
        m_free.pop_back();
        return conn;
    }

    void give(Conn* conn) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push_back(conn);
        }
        m_ready.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::unique_ptr<Conn>> m_all;
    std::vector<Conn*> m_free;
};

}  // namespace svc
