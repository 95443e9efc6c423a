#include "app/AppDelegate.h"

#include "app/BuildSettings.h"
#include "app/FontAliases.h"
#include "app/Logo.h"
#include "app/SearchPaths.h"
#include "app/SettingsKeys.h"
#include "app/ZUV_SharedClass.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "social/FBCallbacks.h"

AppDelegate::AppDelegate() = default;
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

    director->runWithScene(Logo::scene());

    tvo::platform::Analytics* analytics = tvo::platform::services().analytics;
    analytics->startSession(BuildSettings::analyticsKey());
    analytics->logEvent("Total Time in Game", true);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    tvo::Director::getInstance()->stopAnimation();
    tvo::platform::services().audio->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    tvo::Director::getInstance()->startAnimation();
    tvo::platform::services().audio->resumeBackgroundMusic();
    if (tvo::UserDefault::getInstance()->getBoolForKey(SettingsKeys::kFromPushNotification, false)) {
        tvo::log("restarting main menu scene");
        tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    }
}

void AppDelegate::applicationWillTerminate() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (shared->isProgressLoaded()) shared->saveValuesFromSaveFile();
}
