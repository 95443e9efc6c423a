// A booted headless game and the moves the pit stop tests share: start a stop the way the hub
// does (through the loading scene), play it with the stop bot, find its objects, touch them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "app/SettingsKeys.h"
#include "app/ZUV_SharedClass.h"
#include "app/iphoneLoading.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "gameplay/iphoneWindshieldLayer.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingAnalytics.h"
#include "runtime/HeadlessHost.h"
#include "runtime/bots/StopBot.h"

class StopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<tvo::runtime::HeadlessHost>();
        ASSERT_TRUE(host->isBooted());
        // A new process: nothing kept from an earlier test's save record or shared state.
        apptest::freshProcess();
    }
    void TearDown() override { host.reset(); }

    static ZUV_SharedClass* shared() { return ZUV_SharedClass::sharedInstance(); }
    static tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
    static tvo::Director* director() { return tvo::Director::getInstance(); }
    static iphoneInGame* game() { return tvo::runtime::StopBot::findPitStop(); }

    // Requests a stop through the loading scene (code 2, or 3 for the tutorial) and waits until
    // the pit stop scene is built; the car then needs 6.25 s to park.
    iphoneInGame* requestStop(bool online = false, bool tutorial = false) {
        settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, online);
        iphoneLoading::requestNextScene(tutorial ? 3 : 2);
        for (int i = 0; i < 400 && !game(); ++i) host->stepFrames(1);
        return game();
    }

    // Waits for the car to park; the clocks then run.
    void parkCar() {
        for (int i = 0; i < 600 && !(game() && game()->bPitStarted); ++i) host->stepFrames(1);
        ASSERT_TRUE(game() && game()->bPitStarted);
    }

    tvo::runtime::StopBotReport playBot(tvo::runtime::StopBotOptions options = {}) {
        tvo::runtime::StopBot bot(*host, options);
        const bool ok = bot.run();
        EXPECT_TRUE(ok) << bot.report().error;
        return bot.report();
    }

    // Both sides played job by job up to the left-side drop (the bot pours the cans it needs).
    void workBothSides(tvo::runtime::StopBot& bot) {
        for (int side = 0; side < 2; ++side) {
            ASSERT_TRUE(bot.setGunMode(false)) << bot.report().error;
            ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
            ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
            ASSERT_TRUE(bot.fitTire()) << bot.report().error;
            ASSERT_TRUE(bot.setGunMode(true)) << bot.report().error;
            ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0)) << bot.report().error;
            ASSERT_TRUE(bot.tapDropJack(false)) << bot.report().error;
            if (side == 0) {
                host->advance(1.5);  // the drop and the turn
                ASSERT_TRUE(game()->bLeftSide);
            }
        }
    }

    // Pours both gas cans, one after the other, each to the end of its 5-second pour.
    void pourBothCans(tvo::runtime::StopBot& bot) {
        ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
        host->advance(5.1);
        ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
        host->advance(5.1);
    }

    // One-finger gestures; each touch is delivered in the next frame.
    void tap(tvo::Vec2 p, int id = 7) {
        host->touchDown(id, p);
        host->stepFrames(1);
        host->touchUp(id, p);
        host->stepFrames(1);
    }

    static tvo::Vec2 centreOf(const tvo::Node* node) {
        const tvo::Rect box = node->boundingBox();
        return {box.getMidX(), box.getMidY()};
    }

    static tvo::platform::RecordingAudioEngine& audio() { return *tvo::platform::recorders().audio; }

    std::unique_ptr<tvo::runtime::HeadlessHost> host;
};
