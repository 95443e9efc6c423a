#include "app/AppDelegate.h"

#include "app/FontAliases.h"
#include "app/SearchPaths.h"
#include "app/ZUV_FirstLoad.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "social/FBCallbacks.h"
#include "state/BuildSettings.h"
#include "state/GameMusic.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

AppDelegate::AppDelegate() { GameMusic::forget(); }
AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    tvo::Director* director = tvo::Director::getInstance();
    director->setDesignResolutionSize(568, 320, tvo::ResolutionPolicy::ExactFit);
    director->setContentScaleFactor(2.0f);

    tvo::FileUtils::getInstance()->setSearchPaths(gameSearchPaths());
    // The game's font names resolve to the faces the pack uses.
    registerFontAliases();
    // The Android side's answers go to the game's callbacks.
    installFBCallbacks();

    // An online round's result and the round number never carry over into a new run.
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    settings->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, false);
    settings->setStringForKey(SettingsKeys::kGameTurnCount, SettingsKeys::kGameTurnCountDefault);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    director->runWithScene(SceneRegistry::create(kSceneLogo));

    tvo::platform::Analytics* analytics = tvo::platform::services().analytics;
    analytics->startSession(BuildSettings::analyticsKey());
    analytics->logEvent("Total Time in Game", true);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // A phone may kill the app in the background: progress a full disk held back goes out now.
    ZUV_SaveAndroid::writePendingSave();
    tvo::Director::getInstance()->stopAnimation();
    GameMusic::enterBackground();
    // Leaving the app is where a notification is opened: once the hub has loaded a list (the
    // setting cleared), the next notification brings the hub back again.
    if (!tvo::UserDefault::getInstance()->getBoolForKey(SettingsKeys::kFromPushNotification, false))
        m_pushRestartDone = false;
}

void AppDelegate::applicationWillEnterForeground() {
    tvo::Director::getInstance()->startAnimation();
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    if (!settings->getBoolForKey(SettingsKeys::kFromPushNotification, false)) {
        m_pushRestartDone = false;
        GameMusic::resumeInSameScene();
        return;
    }
    const std::string gameId = settings->getStringForKey(SettingsKeys::kPushGameId, SettingsKeys::kPushGameIdDefault);
    if (m_pushRestartDone && gameId == m_pushRestartGameId) {
        // Still waiting for a match list; this notification has brought the hub back already.
        tvo::log("PUSH: notification for %s already handled; the running scene stays", gameId.c_str());
        GameMusic::resumeInSameScene();
        return;
    }
    m_pushRestartDone = true;
    m_pushRestartGameId = gameId;
    tvo::log("restarting main menu scene");
    restartMainMenuFromPush();
}

void AppDelegate::restartMainMenuFromPush() {
    tvo::Director* director = tvo::Director::getInstance();
    // Back during the logo, the splash never comes: read the progress (the splash's first work)
    // before the hub can save anything over the player's records.
    if (!ZUV_SharedClass::sharedInstance()->isProgressLoaded()) ZUV_FirstLoad::loadGameData();
    // A stop paused under its overlay has paused the engine: the hub would stand still.
    director->resume();
    GameMusic::resumeOnNewHub();
    // The replaced scene's timers and actions end now: a logo, splash or loading timer due in the
    // next frame would otherwise replace the hub before it ever ran.
    if (tvo::Scene* running = director->getRunningScene()) running->cleanup();
    SceneRegistry::replaceWith(kNextSceneMainMenu);
}

void AppDelegate::applicationWillTerminate() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (shared->isProgressLoaded()) shared->saveValuesFromSaveFile();
}

std::string AppDelegate::windowTitle() const {
    const std::string name = tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName,
                                                                              SettingsKeys::kUserNameNone);
    if (name.empty() || name == SettingsKeys::kUserNameNone) return "Torvalo";
    return "Torvalo \xE2\x80\x94 " + name;  // an em dash
}
