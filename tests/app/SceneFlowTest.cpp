// Start-up, the logo / splash / loading timings, the splash skip, background and
// foreground, run through the headless host (60 frames per second of simulated time).
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/Logo.h"
#include "app/ZUV_FirstLoad.h"
#include "app/iphoneLoading.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "runtime/host/GameHost.h"
#include "state/SceneCodes.h"
#include "state/SettingsKeys.h"

using tvo::runtime::GameHost;

namespace {

// The first child of the running scene of type T, or nullptr.
template <class T>
T* runningLayer() {
    // Only direct children are searched, so a layer nested deeper gives nullptr, just as a missing
    // scene does.
    tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (tvo::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

tvo::platform::RecordingAudioEngine& audio() { return *tvo::platform::recorders().audio; }

// Each test calls boot() itself and may do so several times. All boots of one test share dir, so a
// later one finds the files an earlier one left there.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override { apptest::freshProcess(); }
    void TearDown() override {
        // Closing the host can write the save file into dir, so it must happen before the
        // directory is deleted and while the game state is still as the test left it.
        host.reset();
        apptest::freshProcess();
        // With an error_code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void boot() {
        GameHost::Options options;
        options.writableDir = dir;
        // The new host is constructed before the assignment frees an old one. A test that restarts
        // therefore calls host.reset() first, so that two hosts never overlap.
        host = std::make_unique<GameHost>(options);
        ASSERT_TRUE(host->isBooted());
    }
    // From the start to the hub without a tap: 4.0 s logo + 4.5 s splash, and a frame to spare.
    void bootToHub() {
        boot();
        host->advance(8.5);
        host->stepFrames(2);
        ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
    }
    // Sets the code before the loading scene is created, so it is in place whenever that scene
    // reads it, then runs one frame for the switch. That frame already counts towards the loading
    // wait.
    void requestThroughLoading(int code) {
        ZUV_SharedClass::sharedInstance()->nNextScene = code;
        tvo::Director::getInstance()->replaceScene(iphoneLoading::scene());
        host->stepFrames(1);
        ASSERT_NE(runningLayer<iphoneLoading>(), nullptr);
    }

    // mkdtemp writes the unique name over the six X characters, so it needs a writable array and
    // not a string literal. The slash at the end lets tests append a file name directly.
    std::string dir = [] {
        char tmpl[] = "/tmp/torvalo_flow_XXXXXX";
        return std::string(mkdtemp(tmpl)) + "/";
    }();
    std::unique_ptr<GameHost> host;
};

TEST_F(SceneFlowTest, StartUpConfiguresTheEngineAndRunsTheLogo) {
    boot();
    tvo::Director* director = tvo::Director::getInstance();
    EXPECT_EQ(director->getWinSize(), tvo::Size(568, 320));
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    const std::vector<std::string>& paths = tvo::FileUtils::getInstance()->getSearchPaths();
    // Asserted, not just expected, because the fixed index 11 below would be out of range in a
    // shorter list.
    ASSERT_EQ(paths.size(), 22u);
    EXPECT_EQ(paths.front(), "iphone5");
    EXPECT_EQ(paths[11], "iPhone Resources/Summary/iphoneSingleSummary.xaml_Bitmaps");
    EXPECT_EQ(paths.back(), "obstacle");
    EXPECT_NE(runningLayer<Logo>(), nullptr);

    const auto& analytics = tvo::platform::recorders().analytics->log();
    ASSERT_EQ(analytics.calls().size(), 2u);
    EXPECT_EQ(analytics.calls()[0].method, "startSession");
    EXPECT_EQ(analytics.calls()[1].method, "logEvent");
    EXPECT_EQ(analytics.calls()[1].args.at(0), "Total Time in Game");
}

// Stores the opposite of what a start should leave, then boots again on the same directory without
// freshProcess(), so the reset has to come from the start itself.
TEST_F(SceneFlowTest, EveryStartResetsTheRoundResultFlagAndTheTurnCount) {
    boot();
    tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, true);
    tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kGameTurnCount, "3");
    host->stepFrames(1);
    host.reset();

    boot();
    // The fallbacks differ from the expected values, so a key that is merely absent fails here
    // too: it would give true, and "x" below.
    EXPECT_FALSE(tvo::UserDefault::getInstance()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, true));
    EXPECT_EQ(tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kGameTurnCount, "x"), "1");
}

TEST_F(SceneFlowTest, LogoLastsFourSecondsThenTheSplashLoadsSoundsAndMusic) {
    boot();
    host->stepFrames(238);  // just under 4.0 s
    EXPECT_NE(runningLayer<Logo>(), nullptr);
    // 238 frames are 3.97 s and 241 are 4.02 s, so the change has to fall within these three
    // frames around frame 240.
    host->stepFrames(3);
    ASSERT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);

    const auto& log = audio().log();
    ASSERT_EQ(log.count("preloadBackgroundMusic"), 1u);
    EXPECT_EQ(log.callsOf("preloadBackgroundMusic")[0].args.at(0), "Loop-Car-Sitting.mp3");
    std::vector<std::string> effects;
    for (const auto& call : log.callsOf("preloadEffect")) effects.push_back(call.args.at(0));
    // Comparing whole vectors checks the order of the preloads as well as the names.
    EXPECT_EQ(effects, (std::vector<std::string>{"1-Car-Enters-Sits.mp3", "3-Car-Leaves.mp3", "Lug-Nut-Loosen.wav",
                                                 "Lug-Nut-Tighten.wav", "New-Wheel-On.wav"}));
    EXPECT_EQ(audio().currentMusic(), "ZUV_MenuBgSFX.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
}

TEST_F(SceneFlowTest, SplashIgnoresEarlyTapsAndGoesToTheHubOnceOnALaterTap) {
    boot();
    host->advance(4.0);
    host->stepFrames(1);
    ASSERT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);

    host->advance(1.0);  // 1.0 s into the splash: touches are not on yet
    host->touchDown(1, {284, 160});
    host->touchUp(1, {284, 160});
    host->stepFrames(2);
    EXPECT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);

    // Both taps fall well before the splash's 4.5 s are over, so a hub seen after this one can
    // only come from the tap.
    host->advance(1.0);  // 2.0 s in
    host->touchDown(1, {100, 100});
    host->touchUp(1, {100, 100});
    host->stepFrames(2);
    iphoneMainMenu* hub = runningLayer<iphoneMainMenu>();
    ASSERT_NE(hub, nullptr);
    tvo::Scene* hubScene = tvo::Director::getInstance()->getRunningScene();

    host->advance(5.0);  // the splash's own timer would have ended by now
    // Compares the scene object and not just its layer type: a second switch to another hub would
    // pass a type check but fails this one.
    EXPECT_EQ(tvo::Director::getInstance()->getRunningScene(), hubScene);
}

TEST_F(SceneFlowTest, SplashWithoutATapLastsFourAndAHalfSeconds) {
    boot();
    host->advance(4.0);
    host->stepFrames(1);
    ASSERT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);
    // 4.45 s are 267 frames. With the 241 before them that makes 508, and the three below reach
    // 511, one past the 510 frames of logo and splash together.
    host->advance(4.5 - 3.0 / 60);
    EXPECT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);
    host->stepFrames(3);
    EXPECT_NE(runningLayer<iphoneMainMenu>(), nullptr);
}

TEST_F(SceneFlowTest, LoadingWaitsByCodeAndBuildsTheRequestedScene) {
    struct Case {
        int code;
        double wait;
    };
    // Code 7 has no scene of its own, yet it still goes through the loading scene.
    const Case cases[] = {{kNextSceneMainMenu, 2.5}, {kNextScenePitStop, 3.0}, {kNextSceneTutorial, 2.5}, {7, 2.5}};
    bootToHub();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The flag starts as the opposite of what each stop should leave: true before the pit
        // stop, which clears it, and false before the tutorial, which sets it.
        ZUV_SharedClass::sharedInstance()->bTutorialMode = c.code == kNextScenePitStop;
        requestThroughLoading(c.code);
        // For a 2.5 s wait this is 147 frames, 148 with the one already run. Three more make 151,
        // just past the 150 needed.
        host->advance(c.wait - 3.0 / 60);
        EXPECT_NE(runningLayer<iphoneLoading>(), nullptr) << "still loading just before the wait ends";
        host->stepFrames(3);
        switch (c.code) {
            case kNextSceneMainMenu: EXPECT_NE(runningLayer<iphoneMainMenu>(), nullptr); break;
            case kNextScenePitStop:
                // The pit stop and the tutorial run the same layer type, so only the flag tells
                // them apart.
                EXPECT_NE(runningLayer<iphoneInGame>(), nullptr);
                EXPECT_FALSE(ZUV_SharedClass::sharedInstance()->bTutorialMode);
                break;
            case kNextSceneTutorial:
                EXPECT_NE(runningLayer<iphoneInGame>(), nullptr);
                EXPECT_TRUE(ZUV_SharedClass::sharedInstance()->bTutorialMode);
                break;
            default:
                // Five more seconds show that the scene is not merely late.
                host->advance(5.0);
                EXPECT_NE(runningLayer<iphoneLoading>(), nullptr) << "an unknown code leaves the picture";
                break;
        }
        EXPECT_EQ(ZUV_SharedClass::sharedInstance()->nNextScene, c.code) << "the code is not cleared";
    }
}

TEST_F(SceneFlowTest, BackgroundStopsTheLoopAndForegroundFromAPushBringsTheHubBack) {
    bootToHub();
    requestThroughLoading(kNextScenePitStop);
    host->advance(3.1);
    ASSERT_NE(runningLayer<iphoneInGame>(), nullptr);
    host->advance(7.0);  // the car has parked: its idle loop plays
    // A precondition: with no loop playing, the pause and resume checks below would prove little.
    ASSERT_TRUE(audio().isBackgroundMusicPlaying());

    host->background();
    EXPECT_FALSE(tvo::Director::getInstance()->isAnimating());
    EXPECT_TRUE(audio().isMusicPaused() || audio().log().count("pauseBackgroundMusic") > 0);
    host->foreground();
    EXPECT_TRUE(tvo::Director::getInstance()->isAnimating());
    EXPECT_GT(audio().log().count("resumeBackgroundMusic"), 0u);
    host->stepFrames(1);
    EXPECT_NE(runningLayer<iphoneInGame>(), nullptr) << "a plain return keeps the pit stop";

    // The flag is the only difference from the plain return above, so the switch to the hub must
    // come from it.
    tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kFromPushNotification, true);
    host->background();
    host->foreground();
    host->stepFrames(1);
    EXPECT_NE(runningLayer<iphoneMainMenu>(), nullptr) << "opening a push notification replaces the pit stop";
}

TEST_F(SceneFlowTest, ASavedSoundOffIsSilentAfterARestart) {
    boot();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    host->advance(4.1);  // the splash loaded the save record
    shared->bIsSoundOn = false;
    shared->saveValuesFromSaveFile();
    // The host closes while the changed flag is still in memory. freshProcess() comes after it, so
    // closing cannot save fresh values over the change.
    host.reset();
    apptest::freshProcess();

    boot();
    host->advance(4.1);
    ASSERT_NE(runningLayer<ZUV_FirstLoad>(), nullptr);
    // The pointer was taken before the restart, so this relies on the singleton staying at the
    // same address.
    EXPECT_FALSE(shared->bIsSoundOn);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
}

}  // namespace

TEST_F(SceneFlowTest, ClosingWritesTheProgressOnlyOnceTheSaveFileWasRead) {
    struct Case {
        double seconds;
        bool written;
    };
    // The logo runs before anything is read: writing then would replace the player's save with
    // fresh values. The splash reads it; from then on closing writes what the run changed.
    const Case cases[] = {{2.0, false}, {4.1, true}, {9.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        boot();
        host->advance(c.seconds);
        // Removed so that the file's existence after closing shows whether closing wrote it. The
        // cases share dir, so the 9.0 s case would otherwise find the file left by the 4.1 s one.
        std::filesystem::remove(dir + ZUV_SaveAndroid::kFileName);
        ZUV_SharedClass::sharedInstance()->nCompletedPit = 7;  // changed in memory only
        host.reset();
        EXPECT_EQ(std::filesystem::exists(dir + ZUV_SaveAndroid::kFileName), c.written);
        apptest::freshProcess();
        // Nothing was written, so there is no value to read back.
        if (!c.written) continue;
        boot();
        // Runs past the logo again, because the save is read by the splash and the count is not
        // loaded before then.
        host->advance(4.1);
        EXPECT_EQ(ZUV_SharedClass::sharedInstance()->nCompletedPit, 7);
        host.reset();
        apptest::freshProcess();
    }
}
