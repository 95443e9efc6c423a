/*
 * Draws a subtree with a clip rectangle around it. The factory stores the rectangle as position
 * and content size, and each visit derives the world-space clip from them, so moving or resizing
 * the node moves the clip too.
 */
#include "layout/GSViewport.h"

#include <algorithm>

namespace GSEngine {

GSViewport* GSViewport::viewportWithRect(const tvo::Rect& rect) {
    return tvo::createAutoreleasedWith<GSViewport>(
        [&](GSViewport& viewport) { return viewport.init() && viewport.initWithRect(rect); });
}

bool GSViewport::initWithRect(const tvo::Rect& rect) {
    setPosition(rect.origin);
    setContentSize(rect.size);
    return true;
}

void GSViewport::visit(tvo::DrawList& list, const tvo::AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    const tvo::AffineTransform toWorld = parentToWorld.concat(nodeToParentTransform());
    // Multiplied as int before the division, so 128 under 128 gives 64 without overflow.
    const uint8_t displayed = static_cast<uint8_t>(parentOpacity * getOpacity() / 255);
    // The origin and the corner at the content size, taken to world space.
    const tvo::Vec2 a = toWorld.apply(tvo::Vec2(0, 0));
    const tvo::Vec2 b = toWorld.apply(tvo::Vec2(getContentSize().width, getContentSize().height));
    // A negative scale can swap the two corners; min and max keep the width and height
    // non-negative.
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    list.pushClip(tvo::Rect(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0));
    visitChildrenAndSelf(list, toWorld, displayed);
    // Must match the push, or nodes drawn later would be clipped as well.
    list.popClip();
}

}  // namespace GSEngine
