// Mouse and touch-screen events to engine touches.
//
// The left mouse button is finger 0. Touch-screen fingers get their own ids (1, 2, ...) for as
// long as they are down. Window pixels map to design points through the exact-fit transform of
// the current window size, and the touches are queued on the director, which delivers them at
// the start of the next frame.
#pragma once

#include <cstdint>
#include <map>

#include <SDL.h>

#include "desktop/ExactFit.h"
#include "engine/Touch.h"

namespace tvo::desktop {

class InputRouter {
public:
    // Takes the event if it is a mouse or finger event (returns true); `fit` maps the window.
    bool handle(const SDL_Event& event, const ExactFit& fit);
    // A lost window focus or a dialog taking over: every finger down is cancelled.
    void cancelAll(const ExactFit& fit);
    bool isMouseDown() const { return m_mouseDown; }
    size_t fingersDown() const { return m_fingers.size() + (m_mouseDown ? 1 : 0); }

    static constexpr int kMouseId = 0;

private:
    void queue(TouchPhase phase, int id, Vec2 windowPixel, const ExactFit& fit);
    int idForFinger(SDL_FingerID finger, bool create);

    bool m_mouseDown = false;
    Vec2 m_mouseLast;
    struct Finger {
        int id;
        Vec2 last;
    };
    std::map<SDL_FingerID, Finger> m_fingers;
    int m_nextFingerId = 1;
};

}  // namespace tvo::desktop
