// A booted headless game with a pit stop to play: the one fixture the tests of the stop, of its
// art and of its results share. It starts a stop the way the hub does (through the loading scene)
// or directly, parks the car, plays it with the stop bot (whole or job by job), ends it with given
// times, finds its objects and touches them where a player would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "gameplay/iphoneWindshieldLayer.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

// The times a stop ends with (seconds).
struct StopTimes {
    float total, right, left, tires, jack, fuel, reaction;
};

class StopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<tvo::runtime::GameHost>();
        ASSERT_TRUE(host->isBooted());
        // A new process: no save record read yet, the shared state at its first values.
        apptest::freshProcess();
    }
    void TearDown() override { host.reset(); }

    static ZUV_SharedClass* shared() { return ZUV_SharedClass::sharedInstance(); }
    static tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
    static tvo::Director* director() { return tvo::Director::getInstance(); }
    // The running pit stop, or null.
    static iphoneInGame* game() { return tvo::runtime::StopBot::findPitStop(); }
    static tvo::platform::RecordingAudioEngine& audio() { return *tvo::platform::recorders().audio; }

    // The first child of the running scene of type T (the scene's one layer), or null.
    template <class T>
    static T* runningLayer() {
        tvo::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (tvo::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    // Requests a stop through the loading scene (code 2, or 3 for the tutorial), as the hub does,
    // and waits until the pit stop scene is built; the car then needs 6.25 s to park.
    iphoneInGame* requestStop(bool online = false, bool tutorial = false) {
        settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, online);
        SceneRegistry::requestNextScene(tutorial ? 3 : 2);
        for (int i = 0; i < 400 && !game(); ++i) host->stepFrames(1);
        return game();
    }

    // Replaces whatever runs with a new pit stop of the given type, without the loading scene;
    // one frame switches scenes.
    iphoneInGame* startStop(int gameType = kGameNormal, bool online = false) {
        settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, online);
        shared()->bTutorialMode = gameType == kGameTutorial;
        director()->replaceScene(iphoneInGame::scene(gameType));
        host->stepFrames(1);
        return game();
    }

    // Waits for the car to park; the clocks then run.
    void parkCar() {
        for (int i = 0; i < 600 && !(game() && game()->bPitStarted); ++i) host->stepFrames(1);
        ASSERT_TRUE(game() && game()->bPitStarted) << "the car never parked";
    }

    // The bot on a stop already started, moved by the test job by job.
    static tvo::runtime::StopBotOptions stepByStep() {
        tvo::runtime::StopBotOptions options;
        options.pourWhenReady = false;
        options.waitForEnd = false;
        options.startStop = false;
        return options;
    }

    tvo::runtime::StopBotReport playBot(tvo::runtime::StopBotOptions options = {}) {
        tvo::runtime::StopBot bot(*host, options);
        const bool ok = bot.run();
        EXPECT_TRUE(ok) << bot.report().error;
        return bot.report();
    }

    // The side in play worked job by job up to its drop-jack tap (no can poured).
    void workSide(tvo::runtime::StopBot& bot) {
        ASSERT_TRUE(bot.setGunMode(false)) << bot.report().error;
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
        ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
        ASSERT_TRUE(bot.fitTire()) << bot.report().error;
        ASSERT_TRUE(bot.setGunMode(true)) << bot.report().error;
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0)) << bot.report().error;
        ASSERT_TRUE(bot.tapDropJack(false)) << bot.report().error;
    }

    // Both sides worked up to the left-side drop.
    void workBothSides(tvo::runtime::StopBot& bot) {
        ASSERT_NO_FATAL_FAILURE(workSide(bot));
        host->advance(1.5);  // the drop and the turn
        ASSERT_TRUE(game()->bLeftSide);
        ASSERT_NO_FATAL_FAILURE(workSide(bot));
    }

    // Pours both gas cans, one after the other, each to the end of its 5-second pour.
    void pourBothCans(tvo::runtime::StopBot& bot) {
        ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
        host->advance(5.1);
        ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
        host->advance(5.1);
    }

    // Ends the running stop with the given times the way the car leaving would.
    void finishStop(const StopTimes& t, bool mistake = true) {
        iphoneInGame* stop = game();
        ASSERT_NE(stop, nullptr);
        stop->bPitStarted = false;
        stop->totalTime = t.total;
        stop->rightSideTime = t.right;
        stop->leftSideTime = t.left;
        stop->tiresTime = t.tires;
        stop->jackTime = t.jack;
        stop->fuelTime = t.fuel;
        stop->reactionTime = t.reaction;
        stop->bMistakeMade = mistake;
        stop->displayResults();
    }

    // The centre of a node on the screen (design points).
    static tvo::Vec2 centreOf(const tvo::Node* node) {
        const tvo::Rect box = node->worldBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }

    // A finger down and up at a point: began and ended each reach the game at the next frame.
    // Finger 7 by default, never the bot's.
    void tap(tvo::Vec2 point, int id = 7) {
        host->touchDown(id, point);
        host->stepFrames(1);
        host->touchUp(id, point);
        host->stepFrames(1);
    }
    void tap(const tvo::Node* node) { tap(centreOf(node)); }

    std::unique_ptr<tvo::runtime::GameHost> host;
};
