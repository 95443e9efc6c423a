// A node that clips its subtree to its own rectangle: the subtree's quads carry the
// viewport's world-space bounds as their clip rectangle (intersected with any outer one).
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace GSEngine {

class GSViewport : public tvo::Node {
public:
    [[nodiscard]] static GSViewport* viewportWithRect(const tvo::Rect& rect);
    // Position = the rectangle's origin, content size = its size.
    [[nodiscard]] bool initWithRect(const tvo::Rect& rect);

    void visit(tvo::DrawList& list, const tvo::AffineTransform& parentToWorld, uint8_t parentOpacity) override;
};

}  // namespace GSEngine
