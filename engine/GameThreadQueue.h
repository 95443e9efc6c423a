// Calls handed to the game thread from any other thread (an outside service answering on a
// thread of its own). post() may be called from any thread; the director delivers what was
// posted at its next frame step, in the order it was posted, on the thread that runs the frame
// step. A call posted while the queue is being delivered waits for the following step.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace tvo {

class GameThreadQueue {
public:
    static GameThreadQueue& shared();

    void post(std::function<void()> call);
    // Runs every call posted before this one started (game thread only).
    void deliver();
    // Drops what is waiting (a host starting over).
    void clear();
    size_t pendingCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_calls;
};

}  // namespace tvo
