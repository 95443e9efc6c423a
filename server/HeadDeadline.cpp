/*
 * Keeps a table of open connections and runs one thread that shuts down those whose request head
 * is overdue. The callers' notices only change an entry's flag and deadline under m_mutex, and the
 * thread scans the table under the same mutex.
 */
#include "server/HeadDeadline.h"

#include <sys/socket.h>

#include "server/Log.h"

namespace svc {

HeadDeadline::HeadDeadline(Clock::duration headAllowance, Clock::duration idleAllowance)
    : m_head(headAllowance), m_idle(idleAllowance) {}

HeadDeadline::~HeadDeadline() { stop(); }

// A second call while the thread exists does nothing; after stop() the watch can be started again.
void HeadDeadline::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void HeadDeadline::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which run() must take again to leave its wait.
    if (m_thread.joinable()) m_thread.join();
}

void HeadDeadline::opened(const void* key, int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections[key] = {fd, true, Clock::now() + m_head};
}

void HeadDeadline::headDone(const void* key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connections.find(key);
    // The old deadline stays in the entry but is ignored until requestDone sets a new one.
    if (it != m_connections.end()) it->second.waitingForHead = false;
}

void HeadDeadline::requestDone(const void* key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connections.find(key);
    if (it == m_connections.end()) return;
    it->second.waitingForHead = true;
    it->second.deadline = Clock::now() + m_idle + m_head;
}

void HeadDeadline::closed(const void* key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.erase(key);
}

void HeadDeadline::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // The wait releases the mutex so that notices get in. An overdue head is cut at the next
        // scan, normally within about 250 ms.
        m_wake.wait_for(lock, std::chrono::milliseconds(250));
        Clock::time_point now = Clock::now();
        for (auto& [key, watched] : m_connections) {
            if (!watched.waitingForHead || watched.deadline > now || watched.fd < 0) continue;
            // The library sees the end of the stream and closes the connection itself.
            shutdown(watched.fd, SHUT_RDWR);
            // Marks the entry as cut, so later scans neither shut it down nor count it again;
            // closed() removes it.
            watched.fd = -1;
            ++m_cut;
        }
        // One line a minute at most, however many slow clients there are.
        if (m_cut > 0 && now - m_lastLogged >= std::chrono::minutes(1)) {
            logLine("closed %llu connection(s) whose request head took too long",
                    static_cast<unsigned long long>(m_cut));
            m_cut = 0;
            m_lastLogged = now;
        }
    }
}

}  // namespace svc
