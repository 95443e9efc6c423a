// The one place of the game that includes the screens: each gets its scene code here.
#include "boot/GameScenes.h"

#include "app/Logo.h"
#include "app/ZUV_FirstLoad.h"
#include "app/iphoneLoading.h"
#include "gameplay/iphoneInGame.h"
#include "menus/iphoneMainMenu.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"

void registerGameScenes() {
    SceneRegistry::registerScene(kSceneLogo, [] { return Logo::scene(); });
    SceneRegistry::registerScene(kSceneSplash, [] { return ZUV_FirstLoad::scene(); });
    SceneRegistry::registerScene(kSceneLoading, [] { return iphoneLoading::scene(); });
    SceneRegistry::registerScene(kNextSceneMainMenu, [] { return iphoneMainMenu::scene(); });
    SceneRegistry::registerScene(kNextScenePitStop, [] { return iphoneInGame::scene(); });
    SceneRegistry::registerScene(kNextSceneTutorial, [] { return iphoneInGame::tutorial(); });
}
