// The logo scene: "Default.png" for 3.0 s, a 1.0 s fade, then the splash.
#pragma once

#include "engine/Layer.h"

namespace tvo {
class Scene;
}

class Logo : public tvo::Layer {
public:
    static tvo::Scene* scene();
    [[nodiscard]] static Logo* create();
    [[nodiscard]] bool init() override;

    // End of the logo's timer: replaces the running scene with the splash.
    void actionChangeScene();
};
