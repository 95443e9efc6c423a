// The window as the device of the game's push messages, against the real service: it gets its
// registration id, a message sent to its player shows as a banner over the game (screenshot in
// <build>/screenshots/push-banner.png), a click opens it into a fresh hub with the match named, and a
// message that comes while the window is minimised shows when it is restored.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "cloud/CloudAPI.h"
#include "cloud/PushNotificationService.h"
#include "cloud/ServiceProcess.h"
#include "cloud/StorageService.h"
#include "cloud/UserService.h"
#include "desktop/DesktopApp.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchDocument.h"
#include "online/genRandomID.h"
#include "runtime/host/GameHost.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tvo;

namespace {

bool packPresent() { return fs::is_directory(fs::path(TORVALO_ASSET_DIR) / "iphone5"); }

class PushBannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!packPresent()) GTEST_SKIP() << "the pack is not built";
        ASSERT_TRUE(ServiceProcess::available()) << "no " << ServiceProcess::binary();
        service = std::make_unique<ServiceProcess>();
        ASSERT_FALSE(service->url().empty()) << service->log();
        previousUrl = tvo::cloud::CloudAPI::baseUrl();
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = data.str();
        std::string error;
        ASSERT_TRUE(app.start(o, "", error)) << error;
        // Short long polls: a test never waits out a long one; and a fetch that failed on a busy
        // machine is tried again soon, not after the device's back-off of several seconds.
        app.pushDevice().setWaitSeconds(3);
        app.pushDevice().setRetryDelay(std::chrono::milliseconds(100));
        tvo::cloud::CloudAPI::setBaseUrl(service->url());
        tvo::cloud::CloudAPI::resetForTesting();
    }
    void TearDown() override {
        app.shutdown();
        tvo::cloud::CloudAPI::setBaseUrl(previousUrl);
        tvo::cloud::CloudAPI::resetForTesting();
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        if (HasFailure() && service) std::cerr << "service log:\n" << service->log() << "\n";
    }

    // Frames of the game with the device polled in each, as the window's loop runs them, until
    // `done` (at most 30 s of real time).
    bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.pollPush();
            Director::getInstance()->mainLoop(desktop::DesktopApp::kFrameDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    long call(const std::function<void(tvo::cloud::Completion)>& issue) {
        long status = -1;
        bool done = false;
        issue([&](const tvo::cloud::CloudResponse& r) {
            status = r.statusCode;
            done = true;
        });
        EXPECT_TRUE(stepUntil([&] { return done; }));
        return status;
    }
    long createUser(const std::string& name) {
        return call([&](tvo::cloud::Completion d) {
            tvo::cloud::UserService::getInstance()->CreateUser(name, "pw-1234", name + "@players.test", nullptr, d);
        });
    }
    long send(const std::string& alert, const std::string& gameId) {
        const std::map<std::string, std::string> payload = {
            {"alert", alert}, {"sound", "Push-Notification-Lug-Nut-Tighten.wav"}, {"badge", "2"}, {"game_id", gameId}};
        return call([&](tvo::cloud::Completion d) {
            tvo::cloud::PushNotificationService::getInstance()->sendPushMessageToUser("bob", payload, nullptr, d);
        });
    }
    // The same message sent over a blocking connection of its own with ann's session.
    long sendFromElsewhere(const std::string& alert, const std::string& gameId) {
        const std::string body =
            "{\"user\":\"bob\",\"payload\":{\"alert\":\"" + alert +
            "\",\"sound\":\"Push-Notification-Lug-Nut-Tighten.wav\",\"badge\":\"2\",\"game_id\":\"" + gameId + "\"}}";
        CURL* easy = curl_easy_init();
        curl_slist* headers = nullptr;
        for (const std::string& h : tvo::cloud::CloudAPI::signedHeaders("POST", "/v1/push/messages", body, true))
            headers = curl_slist_append(headers, h.c_str());
        const std::string url = tvo::cloud::CloudAPI::urlFor("/v1/push/messages");
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        long status = 0;
        if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        return status;
    }
    // Bob's window (this one) registered for bob; ann signed in with a match against bob.
    std::string bobsWindowAndAMatch() {
        const std::string gameId = genRandomID();
        EXPECT_TRUE(stepUntil([] { return !UserDefault::getInstance()->getStringForKey("reg_id", "").empty(); }))
            << "no registration id";
        EXPECT_EQ(createUser("bob"), 200);
        const std::string regId = UserDefault::getInstance()->getStringForKey("reg_id", "");
        EXPECT_EQ(call([&](tvo::cloud::Completion d) {
                      tvo::cloud::PushNotificationService::getInstance()->registerDeviceToken(regId, "bob", "Android",
                                                                                              nullptr, d);
                  }),
                  200);
        EXPECT_EQ(createUser("ann"), 200);
        const std::string json = MatchDocument::create(gameId, "ann", "bob", 2, 1);
        for (const char* owner : {"games_ann", "games_bob"})
            EXPECT_EQ(call([&](tvo::cloud::Completion d) {
                          tvo::cloud::StorageService::getInstance()->InsertJsonDocument("VUZORU", owner, json, nullptr,
                                                                                        d);
                      }),
                      200);
        return gameId;
    }
    void mouse(Uint32 type, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(pixel.x);
        e.button.y = int(pixel.y);
        app.handleEvent(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        app.handleEvent(e);
    }

    std::unique_ptr<ServiceProcess> service;
    std::string previousUrl;
    TempDir data;
    desktop::DesktopApp app;
};

TEST_F(PushBannerTest, AMessageShowsABannerWhoseClickOpensTheHubOnItsMatch) {
    app.host().advance(9.0);  // logo and splash: the hub runs
    const std::string gameId = bobsWindowAndAMatch();
    Scene* firstHub = Director::getInstance()->getRunningScene();

    ASSERT_EQ(send("ann has challenged you to a Riv Uvaz match!", gameId), 200);
    ASSERT_TRUE(stepUntil([&] { return !app.pushBanners().shown().empty(); }));
    EXPECT_EQ(app.pushBanners().shown()[0].alert, "ann has challenged you to a Riv Uvaz match!");

    const fs::path file = fs::path(TORVALO_BINARY_DIR) / "screenshots" / "push-banner.png";
    fs::create_directories(file.parent_path());
    std::string error;
    ASSERT_TRUE(app.saveScreenshot(file.string(), error)) << error;
    Image shot, art;
    ASSERT_TRUE(shot.initWithImageFile(file.string()));
    ASSERT_TRUE(art.initWithImageFile(std::string(TORVALO_ASSET_DIR) + "/NewUI/PushBanner@2x.png"));
    // The banner's picture is drawn top left at its own size (the window is 2 pixels per point):
    // the lug nut emblem and the frame's fill show where the pack has them.
    const desktop::PushBannerView::Layout l = desktop::PushBannerView::layout(Size(1136, 640));
    for (Vec2 local : {Vec2(42, 60), Vec2(356, 100), Vec2(60, 108)}) {
        const uint8_t* want = &art.getData()[(size_t(local.y) * size_t(art.getWidth()) + size_t(local.x)) * 4];
        const uint8_t* got =
            &shot.getData()[(size_t(l.box.y + local.y) * size_t(shot.getWidth()) + size_t(l.box.x + local.x)) * 4];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << "at " << local.x << "," << local.y;
    }

    // A second message waits behind the first.
    ASSERT_EQ(send("ann is waiting for your turn.", gameId), 200);
    ASSERT_TRUE(stepUntil([&] { return app.pushBanners().shown().size() == 2; }));

    // The click: press and release on the banner (not on its cross).
    const Vec2 centre(l.box.x + l.box.w / 2, l.box.y + l.box.h / 2);
    mouse(SDL_MOUSEBUTTONDOWN, centre);
    EXPECT_EQ(app.input().fingersDown(), 0u) << "the game never sees a press on the banner";
    mouse(SDL_MOUSEBUTTONUP, centre);
    ASSERT_EQ(app.pushBanners().shown().size(), 1u);
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_TRUE(settings->getBoolForKey(SettingsKeys::kFromPushNotification, false));
    EXPECT_EQ(settings->getStringForKey(SettingsKeys::kPushGameId, ""), gameId);
    Director::getInstance()->mainLoop(desktop::DesktopApp::kFrameDt);
    Scene* hub = Director::getInstance()->getRunningScene();
    EXPECT_NE(hub, firstHub);
    bool isHub = false;
    for (Node* child : hub->getChildren()) isHub = isHub || dynamic_cast<iphoneMainMenu*>(child) != nullptr;
    EXPECT_TRUE(isHub);

    // The cross puts the other banner away unopened.
    const Vec2 cross(l.close.x + l.close.w / 2, l.close.y + l.close.h / 2);
    mouse(SDL_MOUSEBUTTONDOWN, cross);
    mouse(SDL_MOUSEBUTTONUP, cross);
    EXPECT_TRUE(app.pushBanners().shown().empty());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), hub);
}

TEST_F(PushBannerTest, AMessageWhileMinimisedShowsWhenTheWindowIsRestored) {
    app.host().advance(9.0);
    const std::string gameId = bobsWindowAndAMatch();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(app.isMinimised());
    // No frames run while minimised, so ann sends from a connection of her own, as from her phone.
    ASSERT_EQ(sendFromElsewhere("ann is waiting for your turn.", gameId), 200);
    // The device still fetches while minimised; the banner is held.
    ASSERT_TRUE(stepUntil([&] { return app.pushBanners().heldCount() == 1; }));
    EXPECT_TRUE(app.pushBanners().shown().empty());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_EQ(app.pushBanners().shown().size(), 1u);
    EXPECT_EQ(app.pushBanners().shown()[0].alert, "ann is waiting for your turn.");
    EXPECT_EQ(app.pushBanners().heldCount(), 0u);
}

}  // namespace
