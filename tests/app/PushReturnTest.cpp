// Coming back to the game from a push notification ("from_push_notification" set by the device,
// then background and foreground): the fresh hub comes once per notification, from any scene, with
// the engine running, the saved progress read, and only the music that belongs to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "app/Logo.h"
#include "app/iphoneLoading.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePause.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "runtime/host/GameHost.h"
#include "state/GameMusic.h"
#include "state/SceneCodes.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using tvo::runtime::GameHost;

namespace {

constexpr const char* kCarIdle = "Loop-Car-Sitting.mp3";

template <class T>
T* runningLayer() {
    tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (tvo::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

tvo::platform::RecordingAudioEngine& audio() { return *tvo::platform::recorders().audio; }
tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
tvo::Director* director() { return tvo::Director::getInstance(); }

class PushReturnTest : public ::testing::Test {
public:
    void SetUp() override { apptest::freshProcess(); }
    void TearDown() override {
        host.reset();
        apptest::freshProcess();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void boot() {
        GameHost::Options options;
        options.writableDir = dir;
        host = std::make_unique<GameHost>(options);
        ASSERT_TRUE(host->isBooted());
    }
    void bootToHub() {
        boot();
        host->advance(8.5);
        host->stepFrames(2);
        ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
    }
    // A single-player stop whose car has parked: the idle loop plays and the pause button works.
    iphoneInGame* parkedStop() {
        settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
        ZUV_SharedClass::sharedInstance()->nNextScene = kNextScenePitStop;
        director()->replaceScene(iphoneLoading::scene());
        host->advance(3.1);
        host->advance(7.0);
        iphoneInGame* game = runningLayer<iphoneInGame>();
        EXPECT_NE(game, nullptr);
        EXPECT_EQ(audio().currentMusic(), kCarIdle);
        EXPECT_TRUE(audio().isBackgroundMusicPlaying());
        return game;
    }
    // What the device does when the player opens a notification: the app has left, the device
    // stores what the notification names, the app comes back.
    void openNotification(const std::string& gameId) {
        host->background();
        settings()->setBoolForKey(SettingsKeys::kFromPushNotification, true);
        settings()->setStringForKey(SettingsKeys::kPushGameId, gameId);
        host->foreground();
        host->stepFrames(1);
    }
    void backgroundAndBack() {
        host->background();
        host->foreground();
        host->stepFrames(1);
    }

    std::string dir = [] {
        char tmpl[] = "/tmp/torvalo_push_XXXXXX";
        return std::string(mkdtemp(tmpl)) + "/";
    }();
    std::unique_ptr<GameHost> host;
};

TEST_F(PushReturnTest, ANotificationDuringAPausedStopBringsAHubThatRuns) {
    bootToHub();
    iphoneInGame* game = parkedStop();
    ASSERT_NE(game, nullptr);
    game->pauseGame();
    ASSERT_TRUE(director()->isPaused());

    openNotification("g1");
    ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
    EXPECT_FALSE(director()->isPaused());
    // The hub's own timers run: a stop requested from it gets through the loading scene.
    ZUV_SharedClass::sharedInstance()->nNextScene = kNextScenePitStop;
    director()->replaceScene(iphoneLoading::scene());
    host->advance(3.2);
    EXPECT_NE(runningLayer<iphoneInGame>(), nullptr);
}

TEST_F(PushReturnTest, ANotificationDuringTheLogoReadsTheProgressBeforeAnythingSaves) {
    // A player with records and a chosen car.
    bootToHub();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->maPitStopTimes[0] = 12.5f;
    shared->nCarType = 22;
    shared->saveValuesFromSaveFile();
    host.reset();
    apptest::freshProcess();

    boot();
    host->advance(1.0);
    ASSERT_NE(runningLayer<Logo>(), nullptr);
    openNotification("g1");
    iphoneMainMenu* hub = runningLayer<iphoneMainMenu>();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(shared->isProgressLoaded());
    EXPECT_FLOAT_EQ(shared->maPitStopTimes[0], 12.5f);
    EXPECT_EQ(shared->nCarType, 22);
    EXPECT_EQ(audio().currentMusic(), GameMusic::kMenuMusic) << "what the splash would have started";
    // The logo's timer is gone with it: the hub stays.
    host->advance(5.0);
    EXPECT_EQ(runningLayer<iphoneMainMenu>(), hub);

    hub->chooseCar(4);  // saves
    host.reset();
    apptest::freshProcess();
    boot();
    host->advance(4.5);  // the splash has read the save file
    EXPECT_FLOAT_EQ(shared->maPitStopTimes[0], 12.5f);
    EXPECT_EQ(shared->nCarType, 4);
}

TEST_F(PushReturnTest, ANotificationBringsTheHubBackOnceUntilAListClearsIt) {
    bootToHub();  // nobody is signed in: no list loads, the setting stays
    ASSERT_NE(parkedStop(), nullptr);
    openNotification("g1");
    ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kFromPushNotification, false));

    // A later stop is not interrupted by plain returns to the foreground.
    iphoneInGame* game = parkedStop();
    ASSERT_NE(game, nullptr);
    backgroundAndBack();
    backgroundAndBack();
    EXPECT_EQ(runningLayer<iphoneInGame>(), game);

    // Another notification (another match) does bring the hub.
    openNotification("g2");
    ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);

    // Once a list has loaded (the hub clears the setting), the same match's next notification
    // brings the hub again.
    game = parkedStop();
    settings()->setBoolForKey(SettingsKeys::kFromPushNotification, false);
    openNotification("g2");
    EXPECT_NE(runningLayer<iphoneMainMenu>(), nullptr);
}

TEST_F(PushReturnTest, OnlyMusicThatBelongsToTheRunningSceneResumes) {
    struct Case {
        const char* what;
        std::function<void(PushReturnTest&)> play;
        bool playing;       // after the return
        std::string track;  // what the audio engine holds then
    };
    const Case cases[] = {
        {"a notification replaces a stop",
         [](PushReturnTest& t) {
             ASSERT_NE(t.parkedStop(), nullptr);
             t.openNotification("g1");
             ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
         },
         false, ""},
        {"a single-player quit from pause, then background and back",
         [](PushReturnTest& t) {
             iphoneInGame* game = t.parkedStop();
             ASSERT_NE(game, nullptr);
             game->pauseGame();
             auto* pause = dynamic_cast<iphonePause*>(game->pauseLayer);
             ASSERT_NE(pause, nullptr);
             pause->B2iphonePause_QuitUp();
             t.host->advance(2.6);
             ASSERT_NE(runningLayer<iphoneMainMenu>(), nullptr);
             t.backgroundAndBack();
         },
         false, kCarIdle},
        {"background and back behind the open pause overlay",
         [](PushReturnTest& t) {
             iphoneInGame* game = t.parkedStop();
             ASSERT_NE(game, nullptr);
             game->pauseGame();
             t.backgroundAndBack();
             EXPECT_TRUE(director()->isPaused());
             EXPECT_NE(game->pauseLayer, nullptr);
         },
         false, kCarIdle},
        {"background and back in a parked stop",
         [](PushReturnTest& t) {
             t.parkedStop();
             t.backgroundAndBack();
         },
         true, kCarIdle},
        {"background and back on the first hub", [](PushReturnTest& t) { t.backgroundAndBack(); }, true,
         GameMusic::kMenuMusic},
        {"a notification on the first hub", [](PushReturnTest& t) { t.openNotification("g1"); }, true,
         GameMusic::kMenuMusic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bootToHub();
        settings()->setBoolForKey(SettingsKeys::kFromPushNotification, false);  // left by an earlier case
        c.play(*this);
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.playing);
        if (c.track.empty())
            EXPECT_TRUE(audio().currentMusic().empty() || !audio().isBackgroundMusicPlaying());
        else
            EXPECT_EQ(audio().currentMusic(), c.track);
        host.reset();
        apptest::freshProcess();
        audio().clear();
    }
}

}  // namespace
