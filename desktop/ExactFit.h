// The exact-fit mapping between the design area (points, y up) and the window (pixels, y down):
// the design area is stretched to fill the window in both directions.
#pragma once

#include "engine/Geometry.h"

namespace tvo::desktop {

class ExactFit {
public:
    ExactFit(Size design = {568, 320}, Size window = {1136, 640}) : m_design(design), m_window(window) {}

    void setWindowSize(Size window) { m_window = window; }
    Size windowSize() const { return m_window; }
    Size designSize() const { return m_design; }
    float scaleX() const { return m_window.width / m_design.width; }
    float scaleY() const { return m_window.height / m_design.height; }

    Vec2 designToWindow(Vec2 design) const { return {design.x * scaleX(), (m_design.height - design.y) * scaleY()}; }
    Vec2 windowToDesign(Vec2 pixel) const { return {pixel.x / scaleX(), m_design.height - pixel.y / scaleY()}; }

private:
    Size m_design;
    Size m_window;
};

}  // namespace tvo::desktop
