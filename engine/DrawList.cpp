/*
 * Stores quads in the order they are added, each stamped with the clip in force at that moment, so
 * later pushes and pops leave it alone.
 */
#include "engine/DrawList.h"

namespace tvo {

void DrawQuad::setCorners(const AffineTransform& world, const Rect& r) {
    corners[0] = world.apply(Vec2(r.getMinX(), r.getMinY()));
    corners[1] = world.apply(Vec2(r.getMaxX(), r.getMinY()));
    corners[2] = world.apply(Vec2(r.getMaxX(), r.getMaxY()));
    corners[3] = world.apply(Vec2(r.getMinX(), r.getMaxY()));
}

void DrawList::clear() {
    m_quads.clear();
    m_clips.clear();
}

void DrawList::add(const DrawQuad& quad) {
    m_quads.push_back(quad);
    if (hasClip()) {
        DrawQuad& q = m_quads.back();
        // A quad's own clip can only shrink: x 0 to 50 under a current 30 to 100 leaves 30 to 50.
        q.clip = quad.clipped ? quad.clip.intersection(currentClip()) : currentClip();
        q.clipped = true;
    }
}

void DrawList::pushClip(const Rect& designRect) {
    // The top entry already combines the open clips below it, so add() reads just that one.
    m_clips.push_back(hasClip() ? currentClip().intersection(designRect) : designRect);
}

void DrawList::popClip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

}  // namespace tvo
