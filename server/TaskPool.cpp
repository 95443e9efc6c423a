/*
 * Worker threads started in the constructor take jobs from one mutex-guarded queue in the order
 * they were submitted, and stop() lets them empty it before it joins them.
 */
#include "server/TaskPool.h"

namespace svc {

TaskPool::TaskPool(int threads, size_t maxQueued) : m_maxQueued(maxQueued) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) m_threads.emplace_back([this] { run(); });
}

TaskPool::~TaskPool() { stop(); }

bool TaskPool::submit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_maxQueued) return false;
        m_queue.push_back(std::move(job));
    }
    m_ready.notify_one();
    return true;
}

void TaskPool::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

void TaskPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // The wait ends with an empty queue only when stopping, so a worker leaves once
            // nothing is left to run.
            if (m_queue.empty()) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The lock is released by now, so jobs run in parallel and may submit others.
        job();
    }
}

}  // namespace svc
