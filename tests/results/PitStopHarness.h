// A booted headless game with one pit stop running, and the few moves the results and pause
// tests need: park the car, end the stop with given times, tap a node where a player would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "app/SettingsKeys.h"
#include "app/ZUV_SaveAndroid.h"
#include "app/ZUV_SharedClass.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "runtime/HeadlessHost.h"

struct StopTimes {
    float total, right, left, tires, jack, fuel, reaction;
};

class PitStopHarness : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<tvo::runtime::HeadlessHost>();
        ASSERT_TRUE(host->isBooted());
        // A fresh process: no save record read yet, the shared state at its first values.
        apptest::freshProcess();
    }
    void TearDown() override { host.reset(); }

    static ZUV_SharedClass* shared() { return ZUV_SharedClass::sharedInstance(); }
    static tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
    static tvo::Director* director() { return tvo::Director::getInstance(); }

    // The first child of the running scene of type T (the scene's one layer), or null.
    template <class T>
    static T* runningLayer() {
        tvo::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (tvo::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    // Replaces whatever runs with a new pit stop of the given type; one frame switches scenes.
    iphoneInGame* startStop(int gameType = kGameNormal, bool online = false) {
        settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, online);
        shared()->bTutorialMode = gameType == kGameTutorial;
        director()->replaceScene(iphoneInGame::scene(gameType));
        host->stepFrames(1);
        game = runningLayer<iphoneInGame>();
        return game;
    }

    // The car parks 6.25 s after the scene was built; then the clocks run.
    void parkCar() {
        host->advance(6.5);
        ASSERT_TRUE(game->bPitStarted);
    }

    // Ends the running stop with the given times the way the car leaving would.
    void finishStop(const StopTimes& t, bool mistake = true) {
        game->bPitStarted = false;
        game->totalTime = t.total;
        game->rightSideTime = t.right;
        game->leftSideTime = t.left;
        game->tiresTime = t.tires;
        game->jackTime = t.jack;
        game->fuelTime = t.fuel;
        game->reactionTime = t.reaction;
        game->bMistakeMade = mistake;
        game->displayResults();
    }

    static tvo::Vec2 centreOf(const tvo::Node* node) {
        const tvo::Rect box = node->worldBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }

    // A finger down and up at a point: began and ended each reach the game at the next frame.
    void tapAt(tvo::Vec2 point, int id = 1) {
        host->touchDown(id, point);
        host->stepFrames(1);
        host->touchUp(id, point);
        host->stepFrames(1);
    }
    void tap(const tvo::Node* node) { tapAt(centreOf(node)); }

    std::unique_ptr<tvo::runtime::HeadlessHost> host;
    iphoneInGame* game = nullptr;
};
