#include "engine/TouchDispatcher.h"

#include <algorithm>

namespace tvo {

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) return;
    auto h = std::make_shared<Handler>();
    h->standard = delegate;
    h->self = delegate;
    h->complete = dynamic_cast<const void*>(delegate);
    h->ref = dynamic_cast<Ref*>(delegate);
    h->priority = priority;
    add(h);
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) return;
    auto h = std::make_shared<Handler>();
    h->targeted = delegate;
    h->self = delegate;
    h->complete = dynamic_cast<const void*>(delegate);
    h->ref = dynamic_cast<Ref*>(delegate);
    h->priority = priority;
    h->swallows = swallows;
    add(h);
}

void TouchDispatcher::add(const HandlerPtr& h) {
    // One registration per delegate of a kind: a second add replaces the first.
    for (auto* list : {&m_targeted, &m_standard, &m_pending})
        for (auto& old : *list)
            if (!old->removed && old->self == h->self) old->removed = true;
    h->order = m_nextOrder++;
    if (m_dispatchDepth > 0) {
        m_pending.push_back(h);
        return;
    }
    auto& list = h->targeted ? m_targeted : m_standard;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& x) { return x->removed; }), list.end());
    auto pos = std::upper_bound(list.begin(), list.end(), h, [](const HandlerPtr& a, const HandlerPtr& b) {
        return a->priority < b->priority || (a->priority == b->priority && a->order < b->order);
    });
    list.insert(pos, h);
}

void TouchDispatcher::flushPending() {
    if (m_dispatchDepth > 0) return;
    for (auto* list : {&m_targeted, &m_standard})
        list->erase(std::remove_if(list->begin(), list->end(), [](auto& x) { return x->removed; }), list->end());
    std::vector<HandlerPtr> pending;
    pending.swap(m_pending);
    for (auto& h : pending)
        if (!h->removed) add(h);
}

void TouchDispatcher::removeDelegate(void* delegate) {
    if (!delegate) return;
    for (auto* list : {&m_targeted, &m_standard, &m_pending}) {
        for (auto& h : *list)
            if (matches(*h, delegate)) h->removed = true;
        if (m_dispatchDepth == 0)
            list->erase(std::remove_if(list->begin(), list->end(), [](auto& x) { return x->removed; }), list->end());
    }
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&m_targeted, &m_standard, &m_pending}) {
        for (auto& h : *list) h->removed = true;
        if (m_dispatchDepth == 0) list->clear();
    }
}

void TouchDispatcher::setSwallowsTouches(void* delegate, bool swallows) {
    for (auto* list : {&m_targeted, &m_pending})
        for (auto& h : *list)
            if (!h->removed && matches(*h, delegate)) h->swallows = swallows;
}

bool TouchDispatcher::hasDelegate(const void* delegate) const {
    for (auto* list : {&m_targeted, &m_standard, &m_pending})
        for (auto& h : *list)
            if (!h->removed && matches(*h, delegate)) return true;
    return false;
}

size_t TouchDispatcher::delegateCount() const {
    size_t n = 0;
    for (auto* list : {&m_targeted, &m_standard, &m_pending})
        for (auto& h : *list)
            if (!h->removed) ++n;
    return n;
}

void TouchDispatcher::reset() {
    removeAllDelegates();
    m_touches.clear();
    m_swallowedAtBegan.clear();
}

void TouchDispatcher::touchesBegan(const Points& p) { dispatch(TouchPhase::Began, p); }
void TouchDispatcher::touchesMoved(const Points& p) { dispatch(TouchPhase::Moved, p); }
void TouchDispatcher::touchesEnded(const Points& p) { dispatch(TouchPhase::Ended, p); }
void TouchDispatcher::touchesCancelled(const Points& p) { dispatch(TouchPhase::Cancelled, p); }

void TouchDispatcher::dispatch(TouchPhase phase, const Points& points) {
    // Bring the touches up to date and collect the ones this call is about.
    std::vector<RefPtr<Touch>> touches;
    for (const auto& [id, point] : points) {
        auto it = m_touches.find(id);
        if (phase == TouchPhase::Began) {
            if (it != m_touches.end()) continue;  // a finger already down: ignore the repeat
            RefPtr<Touch> t(new Touch(id, point));
            t->release();  // RefPtr holds the only reference
            m_touches[id] = t;
            touches.push_back(t);
        } else {
            if (it == m_touches.end()) continue;  // never began (or already ended)
            it->second->moveTo(point);
            touches.push_back(it->second);
            if (phase != TouchPhase::Moved) m_touches.erase(it);
        }
    }
    if (touches.empty()) return;

    ++m_dispatchDepth;
    std::vector<HandlerPtr> targeted = m_targeted;
    std::vector<HandlerPtr> standard = m_standard;
    // Keep engine-object handlers alive through the dispatch.
    std::vector<RefPtr<Ref>> holds;
    for (auto& h : targeted)
        if (h->ref) holds.emplace_back(h->ref);
    for (auto& h : standard)
        if (h->ref) holds.emplace_back(h->ref);

    Event event;
    std::vector<Touch*> rest;
    for (auto& touch : touches) {
        bool swallowed = false;
        int id = touch->getID();
        for (auto& h : targeted) {
            if (h->removed) continue;
            bool claimedNow = false;
            // A claimer that swallows only at times (a dragging scroll view) swallows an event when
            // its flag is set as the event arrives or after it handled it: both the move that
            // starts a drag and the end of the drag stay with it.
            bool swallows = h->swallows;
            if (phase == TouchPhase::Began) {
                // A claimer that removed itself while claiming (a pop-up closing on the touch)
                // hears no more of the touch, but still keeps it from the handlers below.
                claimedNow = h->targeted->ccTouchBegan(touch.get(), &event);
                if (claimedNow && !h->removed) h->claimed.insert(id);
            } else if (h->claimed.count(id)) {
                claimedNow = true;
                if (phase == TouchPhase::Moved) {
                    h->targeted->ccTouchMoved(touch.get(), &event);
                } else {
                    h->claimed.erase(id);
                    if (phase == TouchPhase::Ended)
                        h->targeted->ccTouchEnded(touch.get(), &event);
                    else
                        h->targeted->ccTouchCancelled(touch.get(), &event);
                }
            }
            if (claimedNow && (swallows || h->swallows)) {
                swallowed = true;
                break;
            }
        }
        // A touch swallowed when it began stays away from the others for its whole life, even
        // once its claimer is gone: they never heard it begin.
        if (phase == TouchPhase::Began) {
            if (swallowed) m_swallowedAtBegan.insert(id);
        } else {
            if (m_swallowedAtBegan.count(id)) swallowed = true;
            if (phase != TouchPhase::Moved) m_swallowedAtBegan.erase(id);
        }
        if (!swallowed) rest.push_back(touch.get());
    }

    if (!rest.empty()) {
        for (auto& h : standard) {
            if (h->removed) continue;
            switch (phase) {
                case TouchPhase::Began: h->standard->ccTouchesBegan(rest, &event); break;
                case TouchPhase::Moved: h->standard->ccTouchesMoved(rest, &event); break;
                case TouchPhase::Ended: h->standard->ccTouchesEnded(rest, &event); break;
                case TouchPhase::Cancelled: h->standard->ccTouchesCancelled(rest, &event); break;
            }
        }
    }
    --m_dispatchDepth;
    flushPending();
}

}  // namespace tvo
