/*
 * Maps codes to scene factories and turns a code into the running scene. create builds,
 * replaceWith also switches, and requestNextScene goes through replaceWith with the loading
 * scene's code.
 */
#include "state/SceneRegistry.h"

#include <map>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "state/ZUV_SharedClass.h"

namespace {

std::map<int, SceneRegistry::Factory>& factories() {
    static std::map<int, SceneRegistry::Factory> byCode;
    return byCode;
}

}  // namespace

void SceneRegistry::registerScene(int code, Factory factory) { factories()[code] = std::move(factory); }

bool SceneRegistry::isRegistered(int code) {
    auto found = factories().find(code);
    // An empty std::function counts as unregistered, since calling it would throw.
    return found != factories().end() && found->second;
}

tvo::Scene* SceneRegistry::create(int code) {
    if (!isRegistered(code)) {
        tvo::log("SCENES: no scene is registered for code %d; nothing changes", code);
        return nullptr;
    }
    // A copy: a factory may register again while it runs.
    const Factory factory = factories()[code];
    return factory();
}

bool SceneRegistry::replaceWith(int code) {
    tvo::Scene* scene = create(code);
    if (!scene) return false;
    tvo::Director::getInstance()->replaceScene(scene);
    return true;
}

void SceneRegistry::requestNextScene(int code) {
    // Written before the switch, so the loading scene finds the code in place. It stays written
    // even if that switch fails.
    ZUV_SharedClass::sharedInstance()->nNextScene = code;
    replaceWith(kSceneLoading);
}
