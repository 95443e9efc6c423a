// Every scene of the game is built here, by a factory that start-up registers under a code. The
// shell and the screens change scenes by code only, so none of them includes the screens it starts.
#pragma once

#include <functional>

namespace tvo {
class Scene;
}

// The shell's own scenes, beside the next-scene codes 1 to 3 (state/SceneCodes.h). They are never
// written into nNextScene: the loading scene builds only the next-scene codes.
enum eiShellScene {
    kSceneLogo = 101,
    kSceneSplash = 102,
    kSceneLoading = 103,
};

class SceneRegistry {
public:
    using Factory = std::function<tvo::Scene*()>;

    // Installs the factory for a code, replacing the one registered before.
    static void registerScene(int code, Factory factory);
    static bool isRegistered(int code);

    // A new scene for the code; nullptr (logged) when no factory is registered for it.
    [[nodiscard]] static tvo::Scene* create(int code);
    // Replaces the running scene with a new scene for the code, without the loading scene. An
    // unregistered code is logged and changes nothing; false then.
    static bool replaceWith(int code);
    // A scene change through the loading scene: the code goes into ZUV_SharedClass::nNextScene,
    // then a new loading scene replaces the running one and builds the scene when its wait ends.
    static void requestNextScene(int code);
};
