// Draws its subtree clipped to a rectangle given in its own space (the world-space, axis-aligned
// bounds of that rectangle, intersected with any outer clip).
#pragma once

#include "engine/Node.h"

namespace tvo {

class ClipNode : public Node {
public:
    [[nodiscard]] static ClipNode* create(const Rect& clipRectInLocalSpace);
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(const Rect& clipRect);
    void setClipRect(const Rect& rect) { m_clipRect = rect; }
    const Rect& getClipRect() const { return m_clipRect; }

    void visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

private:
    Rect m_clipRect;
};

}  // namespace tvo
