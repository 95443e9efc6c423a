// The hub on a headless host: the game boots as on a device, then a test builds the hub with the
// settings it wants and works it with touches through the real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"
#include "support/HttpFileServer.h"
#include "support/HubBoot.h"

// PNG bytes of a small picture of one colour.
inline std::string testPng(int w, int h, uint8_t red) {
    tvo::Image image;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    if (!image.initWithRawData(std::move(rgba), w, h)) return {};
    const std::vector<uint8_t> png = image.encodePNG();
    return std::string(png.begin(), png.end());
}

class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hubboot::resetGameState();
        host = hubboot::bootHost();
        ASSERT_TRUE(host->isBooted());
    }
    void TearDown() override {
        BuildSettings::overrideAddresses({});
        host.reset();
        hubboot::resetGameState();
    }

    static tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
    static ZUV_SharedClass* shared() { return ZUV_SharedClass::sharedInstance(); }

    // Replaces whatever runs with a fresh hub and lets it settle.
    iphoneMainMenu* enterHub() {
        tvo::HttpClient::getInstance()->clearRequestLog();
        return hubboot::enterHub(*host);
    }
    static iphoneMainMenu* hub() { return hubboot::runningHub(); }

    // Where a node's centre is on the screen.
    static tvo::Vec2 screenPoint(const tvo::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    void tap(tvo::Vec2 at) {
        host->touchDown(1, at);
        host->stepFrames(1);
        host->touchUp(1, at);
        host->stepFrames(1);
    }
    // A finger from `from` through every point of `via` to its last point, one move per frame.
    void drag(tvo::Vec2 from, std::initializer_list<tvo::Vec2> via) {
        host->touchDown(1, from);
        host->stepFrames(1);
        tvo::Vec2 last = from;
        for (const tvo::Vec2& p : via) {
            host->touchMove(1, p);
            host->stepFrames(1);
            last = p;
        }
        host->touchUp(1, last);
        host->stepFrames(1);
    }
    // Lets slides and screen changes finish (the longest runs 0.25 s).
    void settle() { host->advance(0.5); }

    // The hub downloads cars and the promotion from `server` instead of the build's addresses
    // until the test ends.
    static void downloadFrom(const HttpFileServer& server) {
        BuildSettings::overrideAddresses(
            {server.url("/cars/front/"), server.url("/cars/rear/"), server.url("/promotion")});
    }
    // Waits until every HTTP request has been answered (bounded in real time); no game time
    // passes meanwhile.
    bool waitForHttp() { return host->waitForHttp(); }

    static const tvo::platform::RecordingMessageBox& messages() { return *tvo::platform::recorders().messageBox; }
    static size_t eventCount(const std::string& name) {
        size_t n = 0;
        for (const auto& call : tvo::platform::recorders().analytics->log().callsOf("logEvent"))
            if (!call.args.empty() && call.args[0] == name) ++n;
        return n;
    }
    static size_t bridgeCalls(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& call : tvo::platform::recorders().android->calls())
            if (call.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    static std::string texturePath(const tvo::Sprite* sprite) {
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    }
    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    static std::string pngBytes(int w, int h, uint8_t red) { return testPng(w, h, red); }

    std::unique_ptr<tvo::runtime::GameHost> host;
};
