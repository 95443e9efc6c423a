// Per-frame and interval call-backs for nodes, advanced only by the dt the director is given.
//
// Two kinds of entries: "update" entries call Node::update(dt) every frame, and keyed timers
// call a function after an optional delay, then every `interval` seconds, `repeat` more times
// (REPEAT_FOREVER for no end). A timer whose interval elapses several times in one long frame
// fires once per elapsed interval (at most kMaxCatchUp times a frame), so game clocks built on
// timers keep pace with simulated time. Entries of a paused target stay but do not run; nodes
// pause their entries while they are not in a running scene.
//
// Call-backs may schedule, unschedule or free anything: the tick walks a snapshot and skips
// entries removed meanwhile.
//
// Time starts counting at the end of the frame in which an entry starts: an entry created (or
// whose target is resumed) while a frame step runs is first advanced in the next frame, whoever
// starts it (a touch handler, an HTTP completion, an action, another timer). So a delay of D
// seconds started during frame N fires in the first frame at which D seconds have passed since
// frame N ended. The director brackets each step with beginFrame() / endFrame().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvo {

class Node;

constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;

class Scheduler {
public:
    static constexpr unsigned kMaxCatchUp = 60;

    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // Replaces an existing timer of the same target and key (keeping nothing of the old one).
    void schedule(std::function<void(float)> fn, Node* target, const std::string& key, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const std::string& key, const Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void unscheduleAllForTarget(const Node* target);
    void unscheduleAll();

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    // Marks the frame step the director is running; entries started between the two calls skip
    // this frame's update().
    void beginFrame();
    void endFrame();

    // Runs update entries (in the order they were scheduled), then timers.
    void update(float dt);

    size_t updateCount() const;
    size_t timerCount() const;

private:
    struct UpdateEntry {
        Node* target = nullptr;
        bool paused = false;
        bool removed = false;
        uint64_t startedInFrame = 0;
    };
    struct Timer {
        Node* target = nullptr;
        std::string key;
        std::function<void(float)> fn;
        float interval = 0;
        unsigned repeat = 0;  // further firings after the first
        float delay = 0;
        double elapsed = 0;
        bool inDelay = false;
        unsigned fired = 0;
        bool paused = false;
        bool removed = false;
        uint64_t startedInFrame = 0;
    };
    void fireTimer(const std::shared_ptr<Timer>& timer, float dt);
    // The frame an entry starting now belongs to (0 outside a frame step: it counts the next one).
    uint64_t startFrame() const { return m_frameOpen ? m_frame : 0; }
    bool startedThisFrame(uint64_t startedInFrame) const { return m_frameOpen && startedInFrame == m_frame; }

    std::vector<std::shared_ptr<UpdateEntry>> m_updates;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::unordered_map<const Node*, unsigned> m_pausedTargets;  // value unused; membership = paused
    uint64_t m_frame = 0;
    bool m_frameOpen = false;
};

}  // namespace tvo
