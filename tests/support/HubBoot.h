// Booting the game on a headless host for the hub's tests, written once: the save file and the
// shared state cleared, the game booted (in its own data folder when one is given) with the
// once-per-install promotion check marked done, and the hub entered on a fresh scene.
#pragma once

#include <memory>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "runtime/host/GameHost.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace hubboot {

// The process-wide game state every test starts from and leaves behind.
inline void resetGameState() {
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

// A booted host; the caller checks isBooted(). The promotion check is marked done, since only the
// tests of the promotion want it (they clear the key).
inline std::unique_ptr<tvo::runtime::GameHost> bootHost(const tvo::runtime::GameHost::Options& options = {}) {
    auto host = std::make_unique<tvo::runtime::GameHost>(options);
    if (host->isBooted()) tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kGameLaunched, true);
    return host;
}

// The hub of the running scene, nullptr when another scene runs.
inline iphoneMainMenu* runningHub() {
    tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
}

// Replaces whatever runs with a fresh hub and runs one frame, so that it has entered.
inline iphoneMainMenu* enterHub(tvo::runtime::GameHost& host) {
    tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    host.stepFrames(1);
    return runningHub();
}

}  // namespace hubboot
