/*
 * Wraps the drawing of a node and its children in a clip rectangle, moved to world space on each
 * visit.
 */
#include "engine/ClipNode.h"

namespace tvo {

ClipNode* ClipNode::create(const Rect& clipRect) { return createAutoreleased<ClipNode>(clipRect); }

bool ClipNode::init(const Rect& clipRect) {
    m_clipRect = clipRect;
    return true;
}

void ClipNode::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    // Returning before pushClip keeps pushes and pops paired.
    if (!m_visible) return;
    AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    // Widened before multiplying: 128 * 128 / 255 gives 64.
    uint8_t displayed = uint8_t(unsigned(parentOpacity) * m_opacity / 255);
    list.pushClip(world.apply(m_clipRect));
    visitChildrenAndSelf(list, world, displayed);
    list.popClip();
}

}  // namespace tvo
