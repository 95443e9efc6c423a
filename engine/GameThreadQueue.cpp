/*
 * Callbacks gather in one mutex-guarded list that is taken out whole, so they run with the lock
 * released.
 */
#include "engine/GameThreadQueue.h"

#include <utility>

namespace tvo {

GameThreadQueue& GameThreadQueue::shared() {
    static GameThreadQueue* queue = new GameThreadQueue();  // never destroyed: other threads may still post
    return *queue;
}

void GameThreadQueue::post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void GameThreadQueue::deliver() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A running call may post() again without deadlock; that one lands in the emptied m_calls.
        due.swap(m_calls);
    }
    for (auto& call : due) call();
}

void GameThreadQueue::clear() {
    // Declared before the lock, so the dropped calls are destroyed after the unlock.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_calls);
}

size_t GameThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

}  // namespace tvo
