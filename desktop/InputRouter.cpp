/*
 * Turns SDL mouse and finger events into touches queued on the director. handle() checks each
 * event against the state kept between calls, the held mouse button and the map of fingers that
 * are down, so a Moved or Ended is queued only after its Began. The last pixel of each touch is
 * stored because cancelAll() has no event to take a position from. Both paths end in queue(),
 * which converts window pixels to design points with the caller's fit.
 */
#include "desktop/InputRouter.h"

#include "engine/Director.h"

namespace tvo::desktop {

void InputRouter::queue(TouchPhase phase, int id, Vec2 windowPixel, const ExactFit& fit) {
    Director::getInstance()->queueTouch(phase, id, fit.windowToDesign(windowPixel));
}

int InputRouter::idForFinger(SDL_FingerID finger, bool create) {
    auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) return it->second.id;
    if (!create) return -1;
    // Small ids, reused once every finger is up, so the game sees 1, 2, 3 for a fresh gesture.
    if (m_fingers.empty()) m_nextFingerId = 1;
    // While finger 1 is held a second finger gets 2; if 1 then lifts and another lands, it gets 3,
    // because the counter restarts only on an empty map.
    int id = m_nextFingerId++;
    m_fingers[finger] = Finger{id, {}};
    return id;
}

bool InputRouter::handle(const SDL_Event& e, const ExactFit& fit) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
            // Other buttons and a repeated press are swallowed: the result is still true, but no
            // touch is queued.
            if (e.button.button != SDL_BUTTON_LEFT || m_mouseDown) return true;
            m_mouseDown = true;
            m_mouseLast = Vec2(float(e.button.x), float(e.button.y));
            queue(TouchPhase::Began, kMouseId, m_mouseLast, fit);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            if (!m_mouseDown) return true;
            m_mouseLast = Vec2(float(e.motion.x), float(e.motion.y));
            queue(TouchPhase::Moved, kMouseId, m_mouseLast, fit);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) return true;
            m_mouseDown = false;
            m_mouseLast = Vec2(float(e.button.x), float(e.button.y));
            queue(TouchPhase::Ended, kMouseId, m_mouseLast, fit);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window.
            Size w = fit.windowSize();
            Vec2 pixel(e.tfinger.x * w.width, e.tfinger.y * w.height);
            bool down = e.type == SDL_FINGERDOWN;
            bool known = m_fingers.count(e.tfinger.fingerId) != 0;
            if (down && known) return true;  // a repeated down: keep the first
            if (!down && !known) return true;
            int id = idForFinger(e.tfinger.fingerId, down);
            m_fingers[e.tfinger.fingerId].last = pixel;
            TouchPhase phase = down                     ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            queue(phase, id, pixel, fit);
            // Erased only after the Ended is queued, since the entry is what marks the finger as
            // down.
            if (e.type == SDL_FINGERUP) m_fingers.erase(e.tfinger.fingerId);
            return true;
        }
        default: return false;
    }
}

// Clearing the state also means that a release arriving later is ignored, so no Ended follows the
// Cancelled.
void InputRouter::cancelAll(const ExactFit& fit) {
    if (m_mouseDown) queue(TouchPhase::Cancelled, kMouseId, m_mouseLast, fit);
    m_mouseDown = false;
    for (auto& [finger, f] : m_fingers) queue(TouchPhase::Cancelled, f.id, f.last, fit);
    m_fingers.clear();
}

}  // namespace tvo::desktop
