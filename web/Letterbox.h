// The design area (points, y up) shown as large as it fits in a surface (pixels, y down) with its
// shape kept: the rest of the surface stays black, in bars left and right or above and below.
// Inside the shown area points map to pixels as the desktop's exact fit does. The page keeps two:
// one in CSS pixels for pointer positions, one in device pixels for drawing.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Geometry.h"

namespace tvo::web {

class Letterbox {
public:
    explicit Letterbox(Size design = {568, 320}, Size surface = {1136, 640}) : m_design(design) { setSurface(surface); }

    void setSurface(Size surface) {
        m_surface = surface;
        const bool empty = m_design.width <= 0 || m_design.height <= 0 || surface.width <= 0 || surface.height <= 0;
        m_scale = empty ? 0.f : std::min(surface.width / m_design.width, surface.height / m_design.height);
        // Whole pixels for the shown area, so its edges (and the scissor boxes inside) stay sharp.
        m_width = std::round(m_design.width * m_scale);
        m_height = std::round(m_design.height * m_scale);
        m_left = std::floor((surface.width - m_width) * 0.5f);
        m_top = std::floor((surface.height - m_height) * 0.5f);
    }

    Size surfaceSize() const { return m_surface; }
    Size designSize() const { return m_design; }
    // The shown area in surface pixels.
    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    float scaleX() const { return m_design.width > 0 ? m_width / m_design.width : 0.f; }
    float scaleY() const { return m_design.height > 0 ? m_height / m_design.height : 0.f; }

    Vec2 designToSurface(Vec2 design) const {
        return {m_left + design.x * scaleX(), m_top + (m_design.height - design.y) * scaleY()};
    }
    // Points in the bars map outside the design area (a finger dragged off it keeps moving).
    Vec2 surfaceToDesign(Vec2 pixel) const {
        if (m_width <= 0 || m_height <= 0) return {0, 0};
        return {(pixel.x - m_left) / scaleX(), m_design.height - (pixel.y - m_top) / scaleY()};
    }
    bool contains(Vec2 pixel) const {
        return pixel.x >= m_left && pixel.x < m_left + m_width && pixel.y >= m_top && pixel.y < m_top + m_height;
    }

private:
    Size m_design;
    Size m_surface;
    float m_scale = 0, m_width = 0, m_height = 0, m_left = 0, m_top = 0;
};

}  // namespace tvo::web
