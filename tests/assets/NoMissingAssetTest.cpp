// The game asks only for files the pack has: every scene the game has is run headless, and the
// file lookups it made (textures, sounds, fonts, layout and particle files) are checked against
// the request log. The code is the source of the names, not a list kept by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "PackFixture.h"
#include "app/AppTestSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

namespace {

class GameSession : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<tvo::runtime::GameHost>();
        ASSERT_TRUE(host->isBooted());
        apptest::freshProcess();
    }
    void TearDown() override { host.reset(); }

    static tvo::FileUtils* files() { return tvo::FileUtils::getInstance(); }
    static ZUV_SharedClass* shared() { return ZUV_SharedClass::sharedInstance(); }

    // The audio layer is a recorder here: every sound it was given is looked up in the pack, so a
    // sound the game names but the pack lacks shows up as missing too.
    void lookUpSoundsPlayed() {
        for (const auto& call : tvo::platform::recorders().audio->log().calls()) {
            if (call.args.empty()) continue;
            const std::string& file = call.args[0];
            auto ends = [&](const char* ext) { return file.size() > 4 && file.compare(file.size() - 4, 4, ext) == 0; };
            if (ends(".mp3") || ends(".wav")) files()->fullPathForFilename(file);
        }
    }
    void expectNothingMissing() {
        lookUpSoundsPlayed();
        std::string missing;
        for (const auto& name : files()->missingNames()) missing += "\n  " + name;
        EXPECT_TRUE(files()->missingNames().empty()) << "asked for but not in the pack:" << missing;
    }
    bool requested(const std::string& name) const {
        const auto& names = files()->requestedNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void expectRequested(std::initializer_list<const char*> names) {
        for (const char* n : names) EXPECT_TRUE(requested(n)) << n << " was never asked for";
    }

    // Requests a scene through the loading scene, as the game does (code 1 hub, 2 stop, 3 tutorial).
    void requestScene(int code, bool online = false) {
        tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, online);
        SceneRegistry::requestNextScene(code);
        host->advance(3.1);
    }
    void waitForPark() {
        for (int i = 0; i < 600; ++i) {
            iphoneInGame* g = tvo::runtime::StopBot::findPitStop();
            if (g && g->bPitStarted) return;
            host->stepFrames(1);
        }
        FAIL() << "the car never parked";
    }
    void tap(tvo::Vec2 p) {
        host->touchDown(3, p);
        host->stepFrames(1);
        host->touchUp(3, p);
        host->stepFrames(1);
    }
    tvo::runtime::StopBotReport play(tvo::runtime::StopBotOptions options) {
        tvo::runtime::StopBot bot(*host, options);
        EXPECT_TRUE(bot.run()) << bot.report().error;
        return bot.report();
    }

    std::unique_ptr<tvo::runtime::GameHost> host;
};

TEST_F(GameSession, StartUpHubSinglePlayerStopPauseAndResults) {
    host->advance(4.0 + 4.5 + 0.5);  // logo, splash, then the hub
    host->advance(1.0);
    tap({100, 42});  // the car picture opens the garage
    host->advance(0.5);

    requestScene(2);
    waitForPark();
    tap({160, 24});  // pause, then continue
    host->advance(0.5);
    tap({344, 170});
    host->advance(0.5);

    tvo::runtime::StopBotOptions options;
    options.startStop = false;
    options.wrongTool = true;  // shows the red nut too
    auto report = play(options);
    EXPECT_EQ(report.ending, "results");
    host->advance(2.0);

    requestScene(1);  // back to the hub, as Quit does
    host->advance(1.0);

    lookUpSoundsPlayed();
    expectRequested({"ZUV_MenuBgSFX.mp3", "Loop-Car-Sitting.mp3", "1-Car-Enters-Sits.mp3", "3-Car-Leaves.mp3",
                     "Lug-Nut-Loosen.wav", "Lug-Nut-Tighten.wav", "New-Wheel-On.wav"});
    expectRequested({"Default.png", "Splash2-iPhone@2x.jpg", "Loading-iphone@2x.jpg", "KVT_iPhone_Background@2x.png",
                     "GarageMenu-Car31.png", "iphone-gameplayBG1@2x.jpg", "iphone-gameplayBG@2x.jpg",
                     "RearLeftCar0.png", "iphoneFnt.fnt", "iphoneRedNut.png", "PauseSingle-_0002_Layer-4@2x.png",
                     "ZUV_smoke.plist", "iphoneSingleSummary.xaml", "b2iphoneQuitUp.png",
                     "Single-Player-_0000_Layer-1@2x.png"});
    expectNothingMissing();
}

TEST_F(GameSession, TutorialAndAShippedFamilyCar) {
    host->advance(9.0);
    tvo::runtime::StopBotOptions tutorial;
    tutorial.tutorial = true;
    auto report = play(tutorial);
    EXPECT_EQ(report.ending, "tutorial-hub");

    shared()->nCarType = 18;  // a family's first variant: its art ships with the game
    shared()->saveValuesFromSaveFile();
    requestScene(2);
    tvo::runtime::StopBotOptions stop;
    stop.startStop = false;
    play(stop);

    expectRequested({"iphoneTutorialStart.png", "iphoneTutorialGas.png", "iphoneTutorialOther.png",
                     "iphoneTutorialDone.png", "iphoneTutorialExit.png", "FrontRightCar18.png", "RearLeftCar18.png"});
    expectNothingMissing();
}

TEST_F(GameSession, OnlineRoundsWithEveryTroubleMakerAndADownloadedCar) {
    host->advance(9.0);
    // A downloaded car, stored where the hub stores its downloads (here: the served files).
    const std::string served = TORVALO_CARSERVER_DIR;
    auto* settings = tvo::UserDefault::getInstance();
    settings->setStringForKey("FrontRightCar5", served + "/cars/front/FrontRightCar5.png");
    settings->setStringForKey("RearRightCar5", served + "/cars/rear/RearRightCar5.png");
    settings->setStringForKey("RearLeftCar5", served + "/cars/rear/RearLeftCar5.png");
    shared()->nCarType = 5;
    shared()->saveValuesFromSaveFile();

    tvo::runtime::StopBotOptions options;
    options.online = true;
    options.brakeDust = true;
    options.jackDrop = true;
    options.windshield = true;
    auto report = play(options);
    EXPECT_TRUE(report.finished) << report.error;
    host->advance(2.0);  // the hub's round summary

    requestScene(2, true);  // an online stop paused: the online pause panel
    waitForPark();
    tap({160, 24});
    host->advance(0.5);

    expectRequested({"DustCloud.png", "trouble-maker-in-game@2x.png", "SD_WindShieldDirty.png", "imgWiper-flipped.png",
                     "target-windshield.png", "PauseMulti-_0002_Layer-4@2x.png"});
    EXPECT_TRUE(requested(served + "/cars/rear/RearLeftCar5.png") || requested("RearLeftCar5.png") ||
                requested(served + "/cars/front/FrontRightCar5.png"));
    expectNothingMissing();
}

}  // namespace
