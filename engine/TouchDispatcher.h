// Hands touches to the handlers that asked for them.
//
// Two kinds of handler. One-at-a-time ("targeted") handlers see each touch alone; began returns
// true to claim it, and only the claimer hears its moves and end. A swallowing claimer takes the
// touch away from every later handler. All-at-once ("standard") handlers get the touches nobody
// swallowed, several fingers in one call.
//
// Order: targeted handlers by ascending priority (equal priority: registered first), then
// standard handlers the same way. Dispatch works on a snapshot and retains handlers that are
// engine objects, so a handler may remove itself, remove its node or replace the scene. A handler
// removed during a dispatch hears nothing more; one added during a dispatch joins afterwards.
// A touch swallowed when it began is never passed on to later handlers, even if its claimer has
// gone meanwhile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Touch.h"

namespace tvo {

class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void ccTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void ccTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void ccTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void ccTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
};

class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool ccTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void ccTouchMoved(Touch* touch, Event* event) {}
    virtual void ccTouchEnded(Touch* touch, Event* event) {}
    virtual void ccTouchCancelled(Touch* touch, Event* event) {}
};

class TouchDispatcher {
public:
    using Points = std::vector<std::pair<int, Vec2>>;

    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows);
    // Accepts the delegate itself or the object that implements it (for example a layer's `this`).
    void removeDelegate(void* delegate);
    void removeAllDelegates();
    // A claimer that swallows only at times (a scroll view while it drags) changes its flag here.
    void setSwallowsTouches(void* delegate, bool swallows);
    bool hasDelegate(const void* delegate) const;
    size_t delegateCount() const;

    // Input from the host, design points.
    void touchesBegan(const Points& idAndDesignPoint);
    void touchesMoved(const Points& idAndDesignPoint);
    void touchesEnded(const Points& idAndDesignPoint);
    void touchesCancelled(const Points& idAndDesignPoint);

    // Fingers currently down.
    size_t activeTouchCount() const { return m_touches.size(); }
    // Forgets every finger and handler (director reset).
    void reset();

private:
    struct Handler {
        StandardTouchDelegate* standard = nullptr;
        TargetedTouchDelegate* targeted = nullptr;
        const void* self = nullptr;      // the delegate sub-object
        const void* complete = nullptr;  // the whole object it belongs to
        Ref* ref = nullptr;              // the same object when it is an engine object
        int priority = 0;
        bool swallows = false;
        uint64_t order = 0;
        std::set<int> claimed;
        bool removed = false;
    };
    using HandlerPtr = std::shared_ptr<Handler>;

    void add(const HandlerPtr& handler);
    void dispatch(TouchPhase phase, const Points& points);
    void flushPending();
    static bool matches(const Handler& h, const void* p) { return h.self == p || h.complete == p; }

    std::vector<HandlerPtr> m_targeted;  // sorted
    std::vector<HandlerPtr> m_standard;  // sorted
    std::vector<HandlerPtr> m_pending;   // added during a dispatch
    std::map<int, RefPtr<Touch>> m_touches;
    std::set<int> m_swallowedAtBegan;  // fingers a targeted handler swallowed when they went down
    uint64_t m_nextOrder = 0;
    int m_dispatchDepth = 0;
};

}  // namespace tvo
