// A fixed set of threads running queued jobs, with a bounded queue. Jobs queued before stop() still
// run, so every request waiting on one gets its answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace svc {

class TaskPool {
public:
    TaskPool(int threads, size_t maxQueued);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // False (and the job dropped) when the queue is full or the pool stopped.
    bool submit(std::function<void()> job);
    void stop();

private:
    void run();
    size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace svc
