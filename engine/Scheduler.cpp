/*
 * Keeps two lists of shared entries, per-frame updates and keyed timers, and advances copies of
 * them in update(). Removing an entry sets its flag as well as erasing it, since a running tick
 * may still hold it in its copy. Entries store plain node pointers, so a target has to be
 * unscheduled before it is freed. The paused-target table makes entries scheduled later for a
 * paused node start paused too.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"

namespace tvo {

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    // A second call for the same target changes nothing, not even the paused state of the existing
    // entry.
    for (auto& e : m_updates)
        if (e->target == target && !e->removed) return;
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->paused = paused || isTargetPaused(target);
    entry->startedInFrame = startFrame();
    m_updates.push_back(entry);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto it = m_updates.begin(); it != m_updates.end(); ++it) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            m_updates.erase(it);
            return;
        }
    }
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(m_updates.begin(), m_updates.end(), [&](auto& e) { return e->target == target; });
}

void Scheduler::schedule(std::function<void(float)> fn, Node* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!fn) return;
    // The old timer is flagged and erased first, so a target and key pair names at most one timer.
    unschedule(key, target);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // Without a delay the first firing comes after one interval, or at the next tick if the
    // interval is 0.
    timer->inDelay = timer->delay > 0;
    timer->paused = paused || isTargetPaused(target);
    timer->startedInFrame = startFrame();
    m_timers.push_back(timer);
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if ((*it)->target == target && (*it)->key == key) {
            (*it)->removed = true;
            m_timers.erase(it);
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](auto& t) { return t->target == target && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    unscheduleUpdate(const_cast<Node*>(target));
    for (auto& t : m_timers)
        if (t->target == target) t->removed = true;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](auto& t) { return t->removed; }),
                   m_timers.end());
    m_pausedTargets.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& e : m_updates) e->removed = true;
    for (auto& t : m_timers) t->removed = true;
    m_updates.clear();
    m_timers.clear();
    m_pausedTargets.clear();
}

void Scheduler::pauseTarget(const Node* target) {
    m_pausedTargets[target] = 1;
    for (auto& e : m_updates)
        if (e->target == target) e->paused = true;
    for (auto& t : m_timers)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    m_pausedTargets.erase(target);
    // A resumed entry counts time from the end of this frame, as a new one does.
    auto resume = [&](auto& entry) {
        // Entries that were running are left alone; a new frame stamp would make them miss this
        // frame.
        if (entry->target != target || !entry->paused) return;
        entry->paused = false;
        entry->startedInFrame = startFrame();
    };
    for (auto& e : m_updates) resume(e);
    for (auto& t : m_timers) resume(t);
}

bool Scheduler::isTargetPaused(const Node* target) const { return m_pausedTargets.count(target) != 0; }

size_t Scheduler::updateCount() const { return m_updates.size(); }

size_t Scheduler::timerCount() const { return m_timers.size(); }

void Scheduler::beginFrame() {
    // Counting up before the frame opens makes the first frame 1, so the 0 that startFrame() gives
    // outside a step matches no open frame.
    ++m_frame;
    m_frameOpen = true;
}

void Scheduler::endFrame() { m_frameOpen = false; }

void Scheduler::update(float dt) {
    // Snapshots: call-backs may add or remove entries; removed ones are flagged and skipped, and
    // ones started during this frame wait for the next.
    std::vector<std::shared_ptr<UpdateEntry>> updates = m_updates;
    for (auto& e : updates) {
        if (e->removed || e->paused || startedThisFrame(e->startedInFrame)) continue;
        // The call-back may drop the last other reference to its node; this one keeps the node
        // alive until the call returns.
        RefPtr<Node> hold(e->target);
        e->target->update(dt);
    }
    std::vector<std::shared_ptr<Timer>> timers = m_timers;
    for (auto& t : timers) {
        if (t->removed || t->paused || startedThisFrame(t->startedInFrame)) continue;
        fireTimer(t, dt);
    }
}

void Scheduler::fireTimer(const std::shared_ptr<Timer>& t, float dt) {
    RefPtr<Node> hold(t->target);
    // Calls the function once; false when the timer is gone afterwards (unscheduled by the
    // call-back, or its last firing).
    auto fire = [&](float arg) {
        t->fn(arg);
        // This test comes before the unschedule below: a call-back that scheduled its own key anew
        // has already removed this timer, and unscheduling by key would then drop the replacement.
        if (t->removed) return false;
        // With repeat 2, fired is 0, 1 and 2 at the three tests, so the third firing is the last;
        // repeat 0 fires once.
        if (t->repeat != REPEAT_FOREVER && t->fired++ >= t->repeat) {
            unschedule(t->key, t->target);
            return false;
        }
        return true;
    };
    t->elapsed += dt;
    if (t->inDelay) {
        // The small tolerance keeps a sum of frame times that rounds to just under the limit from
        // firing a frame late.
        if (t->elapsed + 1e-6 < t->delay) return;
        // Time beyond the delay counts towards the first interval: with delay 1, interval 0.5 and
        // 1.6 elapsed, the timer fires for the delay, then once more from the 0.6 left, and
        // carries 0.1.
        t->elapsed -= t->delay;
        t->inDelay = false;
        if (!fire(t->interval > 0 ? t->interval : dt)) return;
        if (t->interval <= 0) {
            t->elapsed = 0;
            return;
        }
    } else if (t->interval <= 0) {
        // Every frame.
        t->elapsed = 0;
        fire(dt);
        return;
    }
    // A fixed timer: one firing per whole interval elapsed, at most kMaxCatchUp in one frame.
    unsigned firings = 0;
    // With interval 0.5 and 1.2 elapsed this fires twice and keeps 0.2 for the next frame.
    while (t->elapsed + 1e-6 >= t->interval && firings < kMaxCatchUp) {
        t->elapsed -= t->interval;
        ++firings;
        if (!fire(t->interval)) return;
    }
    if (t->elapsed + 1e-6 >= t->interval) t->elapsed = 0;  // beyond the bound: drop the backlog
}

}  // namespace tvo
