// The root of what the director shows; its content size is the window size in design points.
#pragma once

#include "engine/Node.h"

namespace tvo {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace tvo
