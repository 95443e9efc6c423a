/*
 * Turns the browser's touch and mouse events into engine touches. attach() registers the static
 * call-backs with `this` as user data; they hand each event to touch() or mouse(), which settle
 * the finger id and pass the CSS position on to queue(). The letterbox is applied at the moment of
 * queueing, so a fit set later affects the events that follow, not touches already queued. The
 * browser side holds a raw pointer, so the object must not go away between attach() and detach();
 * the destructor sees to that.
 */
#include "web/WebInput.h"

#include <emscripten/html5.h>

#include "engine/Director.h"

namespace tvo::web {

namespace {

constexpr const char* kCanvas = "#canvas";

void queue(TouchPhase phase, int id, Vec2 css, const Letterbox& fit) {
    Director::getInstance()->queueTouch(phase, id, fit.surfaceToDesign(css));
}

EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* self) {
    return static_cast<WebInput*>(self)->touch(eventType, *event) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
    return static_cast<WebInput*>(self)->mouse(eventType, *event) ? EM_TRUE : EM_FALSE;
}

}  // namespace

WebInput::~WebInput() { detach(); }

void WebInput::attach() {
    if (m_attached) return;
    m_attached = true;
    emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
}

// A null call-back removes the handler for that target and event type, so the targets here must
// match those in attach(). Fingers still down are not cancelled here; cancelAll() does that.
void WebInput::detach() {
    if (!m_attached) return;
    m_attached = false;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}

bool WebInput::touch(int eventType, const EmscriptenTouchEvent& e) {
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        // Emscripten also lists touches that did not change. With two fingers down and one lifted,
        // the touchend event carries both; without this test the resting finger would be ended
        // too.
        if (!t.isChanged) continue;
        // The canvas fills the page from its top-left corner: client coordinates are canvas CSS pixels.
        const Vec2 at(float(t.clientX), float(t.clientY));
        switch (eventType) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                // A negative id queues nothing, here as in the cases below, though the event still
                // counts as handled.
                if (int id = m_fingers.begin(t.identifier, at); id >= 0) queue(TouchPhase::Began, id, at, m_fit);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (int id = m_fingers.move(t.identifier, at); id >= 0) queue(TouchPhase::Moved, id, at, m_fit);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                if (int id = m_fingers.end(t.identifier); id >= 0) queue(TouchPhase::Ended, id, at, m_fit);
                break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                if (int id = m_fingers.end(t.identifier); id >= 0) queue(TouchPhase::Cancelled, id, at, m_fit);
                break;
            default: break;
        }
    }
    return true;
}

bool WebInput::mouse(int eventType, const EmscriptenMouseEvent& e) {
    const Vec2 at(float(e.clientX), float(e.clientY));
    switch (eventType) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Other buttons and a second press during a drag are taken but queue nothing, so
            // finger 0 cannot begin twice.
            if (e.button != 0 || m_mouseDown) return true;
            m_mouseDown = true;
            m_mouseLast = at;
            queue(TouchPhase::Began, TouchIds::kMouseId, at, m_fit);
            return true;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // Moves over the rest of the page (a dialog, a banner) are theirs unless a drag runs.
            if (!m_mouseDown) return false;
            m_mouseLast = at;
            queue(TouchPhase::Moved, TouchIds::kMouseId, at, m_fit);
            return true;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // This handler listens on the whole window, so a release that ends no drag is left to
            // the page.
            if (e.button != 0 || !m_mouseDown) return false;
            m_mouseDown = false;
            m_mouseLast = at;
            queue(TouchPhase::Ended, TouchIds::kMouseId, at, m_fit);
            return true;
        default: return false;
    }
}

// There is no event to read a position from here, so the last known ones are used. Clearing
// m_mouseDown makes mouse() ignore the button's later release, which would otherwise end a touch
// already cancelled.
void WebInput::cancelAll() {
    if (m_mouseDown) queue(TouchPhase::Cancelled, TouchIds::kMouseId, m_mouseLast, m_fit);
    m_mouseDown = false;
    for (auto& [identifier, down] : m_fingers.takeAll()) queue(TouchPhase::Cancelled, down.id, down.last, m_fit);
}

}  // namespace tvo::web
