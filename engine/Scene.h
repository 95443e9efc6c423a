// The root of what the director shows; its content size is the window size in design points.
#pragma once

#include "engine/Node.h"

namespace tvo {

class Scene : public Node {
public:
    [[nodiscard]] static Scene* create();
    [[nodiscard]] bool init() override;
};

}  // namespace tvo
