// The hub on a headless host talking to a cloud service on loopback: a test enters the hub, works
// the settings screen and the new-match screen with touches and typed text through the real
// dispatcher, and waits for the service's answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "cloud/CloudAPI.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/NodeSelector.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"
#include "support/HubBoot.h"

// Closes the trouble maker chooser of a creation having picked `code` (0: skipped), through the
// chooser's own item and Skip/Continue handlers.
inline void closeCreationChooser(iphoneMainMenu* hub, int code) {
    if (code > 0)
        hub->actionTroubleMakerSelect(tvo::runtime::findNode(hub, "name:troubleMaker" + std::to_string(code)));
    hub->actionHideTroubleMaker(nullptr);
}

class AccountsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hubboot::resetGameState();
        tvo::platform::recorders().android->clear();
        tvo::platform::recorders().android->connected = true;
        newDevice();
    }
    void TearDown() override {
        host.reset();
        hubboot::resetGameState();
    }

    // A fresh host with its own data folder, as a second device would be; with `dataDir`, the host
    // of the device whose data lives there (its settings and its session).
    void newDevice(const std::string& dataDir = "") {
        host.reset();
        tvo::runtime::GameHost::Options options;
        options.writableDir = dataDir;
        host = hubboot::bootHost(options);
        ASSERT_TRUE(host->isBooted());
    }
    void useService(const std::string& url) { tvo::cloud::CloudAPI::setBaseUrl(url); }

    static tvo::UserDefault* settings() { return tvo::UserDefault::getInstance(); }
    static std::string setting(const char* key) { return settings()->getStringForKey(key, "<unset>"); }

    iphoneMainMenu* enterHub() {
        hubboot::enterHub(*host);
        waitForCloud();
        settle();
        return hub();
    }
    static iphoneMainMenu* hub() { return hubboot::runningHub(); }

    // Lets slides and screen changes finish (the longest runs 0.25 s).
    void settle() { host->advance(0.5); }

    // Steps frames until every cloud call has completed (bounded in real time).
    bool waitForCloud() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tvo::cloud::CloudAPI::pendingCalls() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host->stepFrames(1);
        return true;
    }

    static tvo::Node* node(const std::string& name) { return tvo::runtime::findNode("name:" + name); }
    static tvo::MenuItem* item(const std::string& name) { return dynamic_cast<tvo::MenuItem*>(node(name)); }
    static bool offered(const std::string& name) {
        tvo::MenuItem* i = item(name);
        return i && i->isVisible() && i->isEnabled();
    }

    void tapAt(tvo::Vec2 at) {
        host->touchDown(1, at);
        host->stepFrames(1);
        host->touchUp(1, at);
        host->stepFrames(1);
    }
    // A tap at the centre of the named node's box on the screen.
    void tap(const std::string& name) {
        tvo::Node* n = node(name);
        ASSERT_NE(n, nullptr) << name;
        const tvo::Rect box = n->worldBoundingBox();
        tapAt(tvo::Vec2(box.getMidX(), box.getMidY()));
    }
    // A tap into the named edit box, then the text typed.
    void type(const std::string& boxName, const std::string& text) {
        tap(boxName);
        tvo::EditBox* box = tvo::EditBox::focused();
        ASSERT_NE(box, nullptr) << boxName << " did not start editing";
        ASSERT_EQ(box->getName(), boxName);
        box->insertText(text);
    }

    void openSettings() {
        tap("settingsButton");
        settle();
    }
    // On the settings screen: opens the form with `button`, fills it in and submits with `button`.
    void submitForm(const std::string& button, const std::string& name, const std::string& password) {
        tap(button);
        type("userNameBox", name);
        type("passwordBox", password);
        tap(button);
        waitForCloud();
    }

    static const tvo::platform::RecordingMessageBox& messages() { return *tvo::platform::recorders().messageBox; }
    static std::string lastMessage() {
        const auto& shown = messages().shown();
        return shown.empty() ? std::string() : shown.back().title + ": " + shown.back().message;
    }
    static size_t eventCount(const std::string& name) {
        size_t n = 0;
        for (const auto& call : tvo::platform::recorders().analytics->log().callsOf("logEvent"))
            if (!call.args.empty() && call.args[0] == name) ++n;
        return n;
    }

    std::unique_ptr<tvo::runtime::GameHost> host;
};
