// The loading scene: frees the previous scene's art, shows the loading picture, and after
// 2.5 s (3.0 s for a pit stop) builds the scene named by ZUV_SharedClass::nNextScene through
// the scene registry (state/SceneRegistry.h).
#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "state/SceneCodes.h"

namespace tvo {
class Scene;
}

class iphoneLoading : public tvo::Layer {
public:
    static constexpr float kWaitPitStop = 3.0f;
    static constexpr float kWaitOther = 2.5f;

    static tvo::Scene* scene();
    [[nodiscard]] static iphoneLoading* create();
    [[nodiscard]] bool init() override;

    // End of the loading timer: builds the requested scene through the registry (a next-scene code
    // with no factory is logged there, and the picture stays).
    void runNextScene();

private:
    tvo::Size m_winSize;
};
