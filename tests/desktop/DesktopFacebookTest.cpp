// The hub with the desktop's Android side: Facebook is not offered, so its sign-in ends in the
// hub's "Login failed!", and every Facebook or contact action that needs the phone says so.
#include <gtest/gtest.h>

#include <memory>

#include "desktop/DesktopAndroidBridge.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/NodeSelector.h"
#include "state/SettingsKeys.h"
#include "support/HubBoot.h"

using tvo::desktop::DesktopAndroidBridge;

// Runs the real hub with the desktop bridge as its Android side, while the message box stays a
// recorder whose entries the tests read.
class DesktopFacebookTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = hubboot::bootHost();
        ASSERT_TRUE(host->isBooted());
        bridge = std::make_unique<DesktopAndroidBridge>("http://127.0.0.1:1/");
        tvo::platform::Services s;
        s.android = bridge.get();
        // The bridge goes in after the boot but before the hub is entered, so the hub has it from
        // its first frame. The box is cleared last, to drop whatever was shown on the way there.
        tvo::platform::install(s);
        hubboot::enterHub(*host);
        tvo::platform::recorders().messageBox->clear();
    }
    void TearDown() override {
        // Puts the recorders back while the bridge still exists, so nothing reaches it through the
        // services as the host shuts down.
        tvo::platform::installRecorders();
        host.reset();
    }
    static iphoneMainMenu* hub() { return hubboot::runningHub(); }
    // Joins the newest entry as "title: message". With nothing shown it returns an empty string,
    // so a missing message fails the comparison instead of reading past the list.
    static std::string lastMessage() {
        const auto& shown = tvo::platform::recorders().messageBox->shown();
        return shown.empty() ? std::string() : shown.back().title + ": " + shown.back().message;
    }
    // Presses the middle of the named node's box. Down and up use the same touch id and fall in
    // separate frames, so the button sees a press begin and then end. A failed lookup ends only
    // this helper; the calling test goes on.
    void tap(const std::string& name) {
        tvo::Node* n = tvo::runtime::findNode("name:" + name);
        ASSERT_NE(n, nullptr) << name;
        const tvo::Rect box = n->worldBoundingBox();
        const tvo::Vec2 at(box.getMidX(), box.getMidY());
        host->touchDown(1, at);
        host->stepFrames(1);
        host->touchUp(1, at);
        host->stepFrames(1);
    }

    std::unique_ptr<tvo::runtime::GameHost> host;
    std::unique_ptr<DesktopAndroidBridge> bridge;
};

TEST_F(DesktopFacebookTest, TheFacebookButtonEndsInLoginFailed) {
    hub()->actionSettings(nullptr);
    // Gives the settings screen time to come in before its button is looked up and pressed.
    host->advance(0.5);
    tap("fbSignInButton");
    host->stepFrames(1);  // the desktop's answer arrives in the next frame step
    EXPECT_EQ(lastMessage(), "Facebook: Login failed!");
    EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    EXPECT_TRUE(hub()->isTouchEnabled());
    // Getting the default "none" back shows that the failed sign-in stored no user name.
    EXPECT_EQ(tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "none"), "none");
}

TEST_F(DesktopFacebookTest, ActionsThatNeedThePhoneSaySo) {
    struct Case {
        const char* label;
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"challenge a contact (new-match option 4)", [] { hub()->runNewMatchOption(4); },
         "Contacts: Challenging a contact needs the phone app."},
        {"invite friends", [] { hub()->actionInviteFBFriends(nullptr); },
         "Facebook: Inviting friends needs the phone app."},
        {"post a time", [] { hub()->postFBMessageDialog("My stop: 12.500"); },
         "Facebook: Posting to Facebook needs the phone app."},
        {"challenge a Facebook friend (new-match option 2)", [] { hub()->runNewMatchOption(2); },
         "Facebook: Facebook is not available on this device."},
    };
    // All cases run on the same hub, one after another. The box is cleared before each, so a
    // message left by the previous action cannot pass for this one's.
    for (const Case& c : cases) {
        tvo::platform::recorders().messageBox->clear();
        c.act();
        EXPECT_EQ(lastMessage(), c.message) << c.label;
    }
    // Leaves time for a delayed screen change to happen, so that the check below would catch it.
    host->advance(0.5);
    EXPECT_NE(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings) << "no silent trip to Settings";
    EXPECT_TRUE(hub()->isTouchEnabled());
}
