// The window's own parts over the game: the push banner sits in the hub's left column under no Back
// button or screen title, with a cross of finger size, and lies over a message box (its click is
// the banner's even while the box is open); the window's title names the signed-in player.

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/DesktopApp.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/PushDevice.h"
#include "runtime/host/GameHost.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tvo;

namespace {

bool packPresent() { return fs::is_directory(fs::path(TORVALO_ASSET_DIR) / "iphone5"); }

constexpr float kLeftColumnRight = 199;  // design points: the hub's screens and their top bars start here

}  // namespace

class WindowLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!packPresent()) GTEST_SKIP() << "the pack is not built";
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = data.str();
        o.push = false;
        std::string error;
        ASSERT_TRUE(app.start(o, "", error)) << error;
        app.host().advance(9.0);  // logo and splash: the hub runs
    }
    void TearDown() override { app.shutdown(); }

    void click(Vec2 pixel) {
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(pixel.x);
            e.button.y = int(pixel.y);
            app.handleEvent(e);
        }
    }
    void receive(const std::string& alert) {
        platform::PushDevice::Message m;
        m.id = "m-" + alert;
        m.payload = {{"alert", alert}, {"game_id", "g1"}};
        app.pushBanners().receive({m}, false);
    }

    TempDir data;
    desktop::DesktopApp app;
};

TEST_F(WindowLooksTest, TheBannerKeepsClearOfTheScreensAndLiesOverAMessageBox) {
    const Size window(1136, 640);
    const float sx = window.width / 568;
    const desktop::PushBannerView::Layout l = desktop::PushBannerView::layout(window);
    EXPECT_LE(l.box.x + l.box.w, kLeftColumnRight * sx) << "over the left column only";
    EXPECT_GE(l.close.w, 24 * sx) << "a cross a finger can hit";
    EXPECT_GE(l.close.h, 24 * sx);
    EXPECT_LE(l.close.x + l.close.w, l.box.x + l.box.w + 0.5f);

    // A message box is up (a new player's "You have No Games") when the first banner comes.
    app.dialogs().show("Create a New Game", "You have No Games");
    receive("ann has challenged you to a pit stop!");
    ASSERT_EQ(app.pushBanners().shown().size(), 1u);
    // A picture of the two (in <build>/screenshots/), for a look.
    const fs::path shot = fs::path(TORVALO_BINARY_DIR) / "screenshots" / "banner-over-message.png";
    fs::create_directories(shot.parent_path());
    std::string error;
    EXPECT_TRUE(app.saveScreenshot(shot.string(), error)) << error;
    click(Vec2(l.close.x + l.close.w / 2, l.close.y + l.close.h / 2));
    EXPECT_TRUE(app.pushBanners().shown().empty()) << "the cross took the click";
    EXPECT_TRUE(app.dialogs().isOpen()) << "the box stays for its own OK";

    receive("ann is waiting for your turn.");
    click(Vec2(l.box.x + l.box.w / 3, l.box.y + l.box.h / 2));
    EXPECT_TRUE(app.pushBanners().shown().empty()) << "the banner opened";
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(SettingsKeys::kFromPushNotification, false));
}

TEST_F(WindowLooksTest, TheTitleNamesThePlayerSignedIn) {
    app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_STREQ(SDL_GetWindowTitle(app.window()), "Torvalo");
    UserDefault::getInstance()->setStringForKey(SettingsKeys::kUserName, "Ann");
    app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_STREQ(SDL_GetWindowTitle(app.window()), "Torvalo \xE2\x80\x94 Ann");
    UserDefault::getInstance()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_STREQ(SDL_GetWindowTitle(app.window()), "Torvalo");
}
