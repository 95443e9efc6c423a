// The page's pointer input to engine touches: every finger of a touch screen with its own id
// (TouchIds) and the left mouse button as finger 0. Positions are CSS pixels of the full-page
// canvas, mapped to design points through the CSS-pixel letterbox; the touches are queued on the
// director, which delivers them at the start of the next frame. The handlers take their events
// (the browser's default is prevented), so the page neither scrolls, zooms nor opens a menu, and a
// touch is not repeated as a mouse click.
#pragma once

#include "web/Letterbox.h"
#include "web/TouchIds.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;

namespace tvo::web {

class WebInput {
public:
    WebInput() = default;
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Starts listening on the canvas (touches, mouse down) and the window (mouse moves and ups
    // outside the canvas still belong to the drag).
    void attach();
    void detach();
    void setFit(const Letterbox& cssFit) { m_fit = cssFit; }

    // The page hid or a dialog took over: every finger down is cancelled.
    void cancelAll();
    size_t fingersDown() const { return m_fingers.count() + (m_mouseDown ? 1 : 0); }

    // The handlers, public for the C call-backs.
    bool touch(int eventType, const EmscriptenTouchEvent& event);
    bool mouse(int eventType, const EmscriptenMouseEvent& event);

private:
    Letterbox m_fit;
    TouchIds m_fingers;
    bool m_mouseDown = false;
    Vec2 m_mouseLast;
    bool m_attached = false;
};

}  // namespace tvo::web
