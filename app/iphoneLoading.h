// The loading scene: frees the previous scene's art, shows the loading picture, and after
// 2.5 s (3.0 s for a pit stop) builds the scene named by ZUV_SharedClass::nNextScene.
#pragma once

#include "state/SceneCodes.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace tvo {
class Scene;
}

class iphoneLoading : public tvo::Layer {
public:
    static constexpr float kWaitPitStop = 3.0f;
    static constexpr float kWaitOther = 2.5f;

    static tvo::Scene* scene();
    // A scene change through the loading scene: writes the next-scene code into the shared state,
    // then replaces the running scene with a new loading scene.
    static void requestNextScene(int code);
    [[nodiscard]] static iphoneLoading* create();
    [[nodiscard]] bool init() override;

    // End of the loading timer: builds the requested scene.
    void runNextScene();

private:
    tvo::Size m_winSize;
};
