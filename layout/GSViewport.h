// A node that clips its subtree to its own rectangle (drawn with a clip rectangle).
#pragma once

#include "engine/ClipNode.h"
#include "engine/Geometry.h"

namespace GSEngine {

class GSViewport : public tvo::ClipNode {
public:
    static GSViewport* viewportWithRect(const tvo::Rect& rect);
    // Position = the rectangle's origin, content size = its size.
    bool initWithRect(const tvo::Rect& rect);
};

}  // namespace GSEngine
