// Facebook sign-in on the hub, through the recording Android side: the two buttons, the sign-in
// answer on each kind of screen, the cloud account made or found from it (against the real
// torvalo-server, and against a scripted service for the requests and the failures), and sign-out.

#include <cJSON.h>

#include <filesystem>

#include "accounts/AccountsFixture.h"
#include "accounts/ScriptedService.h"
#include "accounts/ServerProcess.h"
#include "cloud/UserService.h"
#include "engine/Label.h"
#include "platform/AndroidBridge.h"
#include "platform/recording/RecordingAndroidBridge.h"

namespace {

std::string jsonMember(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "<missing>";
    cJSON_Delete(root);
    return out;
}

std::string userAnswer(const std::string& name, const std::string& email) {
    return "{\"users\":[{\"name\":\"" + name + "\",\"email\":\"" + email + "\"}],\"token\":\"" + std::string(64, 'a') +
           "\"}";
}

// A Facebook name of 14 characters signs in as its first 10.
const std::string kFacebookName = "Lewis Hamilto44";
const std::string kCut = "Lewis Hami";
const std::string kEmail = kCut + BuildSettings::mailDomainSuffix();

}  // namespace

class FacebookSignInTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        android().userName = kFacebookName;
    }
    static tvo::platform::RecordingAndroidBridge& android() { return *tvo::platform::recorders().android; }
    static size_t calls(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : android().calls()) n += c == name ? 1 : 0;
        return n;
    }
    bool overlayShown() { return hub()->getChildByTag(iphoneMainMenu::kLoadingTag) != nullptr; }
    // The Android side answers a sign-in; the answer reaches the hub in the next frame step.
    void facebookAnswers(bool success) {
        tvo::platform::postLoginAnswer(success);
        host->stepFrames(1);
        waitForCloud();
    }
    void expectFacebookAccount(const std::string& name, const std::string& email) {
        EXPECT_EQ(setting(SettingsKeys::kUserName), name);
        EXPECT_EQ(setting(SettingsKeys::kUserPassword), email);
        EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, true));
        // The game account buttons stay signed out; the Facebook button offers the sign-out.
        EXPECT_TRUE(offered("fbSignOutButton"));
        EXPECT_FALSE(item("fbSignInButton")->isVisible());
        EXPECT_TRUE(offered("createAccountButton"));
        EXPECT_TRUE(offered("signInButton"));
        EXPECT_FALSE(item("signOutButton")->isVisible());
        EXPECT_FLOAT_EQ(item("createAccountButton")->getPositionY(), HubView(*hub()).winSize().height / 2);
        EXPECT_TRUE(HubView(*hub()).signedInAsImage()->isVisible());
        EXPECT_EQ(HubView(*hub()).signedInName()->getString(), name);
    }
};

TEST_F(FacebookSignInTest, TheButtonMakesTheAccountOnTheServiceAndASecondDeviceFindsIt) {
    ServerProcess server;
    const std::string error = server.start();
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    enterHub();
    openSettings();

    tap("fbSignInButton");
    EXPECT_EQ(calls("loginToFacebook"), 1u);
    EXPECT_TRUE(overlayShown());
    facebookAnswers(true);
    EXPECT_FALSE(overlayShown());
    expectFacebookAccount(kCut, kEmail);
    EXPECT_EQ(calls("getFriendList"), 0u) << "on the settings screen the friends are not asked for";
    EXPECT_TRUE(hub()->isTouchEnabled());

    // The account is on the service under the cut name, with the build's Facebook password.
    long status = 0;
    tvo::cloud::UserService::getInstance()->Authenticate(kCut, BuildSettings::fbAccountPassword(), nullptr,
                                                         [&](const tvo::cloud::CloudResponse& r) {
                                                             status = r.statusCode;
                                                         });
    waitForCloud();
    EXPECT_EQ(status, 200);

    // Another device: the name is taken, the fixed password opens it, and away from the settings
    // screen the friends are asked for at once.
    char pattern[] = "/tmp/torvalo-fb-second-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    newDevice(std::string(pattern) + "/");
    useService(server.url());
    android().clear();
    android().userName = kFacebookName;
    enterHub();
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenWelcome);
    facebookAnswers(true);
    expectFacebookAccount(kCut, kEmail);
    EXPECT_EQ(calls("getFriendList"), 1u);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

TEST_F(FacebookSignInTest, ATakenNameThatTheFacebookPasswordDoesNotOpenIsNoSignIn) {
    ServerProcess server;
    const std::string error = server.start();
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    long created = 0;
    tvo::cloud::UserService::getInstance()->CreateUser(kCut, "someone-elses", "x@example.test", nullptr,
                                                       [&](const tvo::cloud::CloudResponse& r) {
                                                           created = r.statusCode;
                                                       });
    waitForCloud();
    ASSERT_EQ(created, 200);
    settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    enterHub();
    openSettings();
    tvo::platform::recorders().messageBox->clear();

    tap("fbSignInButton");
    facebookAnswers(true);
    EXPECT_EQ(lastMessage(), "Facebook: Login failed!");
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    EXPECT_TRUE(offered("fbSignInButton"));
    EXPECT_FALSE(overlayShown());
}

class FacebookAnswersTest : public FacebookSignInTest {
protected:
    void SetUp() override {
        FacebookSignInTest::SetUp();
        ASSERT_TRUE(service.ok());
        useService(service.url());
    }
    ScriptedService service;
};

TEST_F(FacebookAnswersTest, ACreatedAccountIsRegisteredForPushAndTheRequestsCarryTheCutNameAndFixedPassword) {
    settings()->setStringForKey(SettingsKeys::kRegId, std::string(64, 'd'));
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    service.answer("POST", "/v1/push/devices", 200, "{\"notifications\":[]}");
    enterHub();
    hub()->actionNewGame(nullptr);  // the new-match screen's Facebook option, signed out
    settle();
    facebookAnswers(true);

    const auto create = service.requestsTo("POST", "/v1/users");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(jsonMember(create[0].body, "name"), kCut);
    EXPECT_EQ(jsonMember(create[0].body, "password"), BuildSettings::fbAccountPassword());
    EXPECT_EQ(jsonMember(create[0].body, "email"), kEmail);
    const auto push = service.requestsTo("POST", "/v1/push/devices");
    ASSERT_EQ(push.size(), 1u);
    EXPECT_EQ(jsonMember(push[0].body, "token"), std::string(64, 'd'));
    EXPECT_EQ(jsonMember(push[0].body, "user"), kCut);
    EXPECT_EQ(jsonMember(push[0].body, "type"), "Android");
    expectFacebookAccount(kCut, kEmail);
    EXPECT_EQ(calls("getFriendList"), 1u) << "away from the settings screen the friends come next";
}

// The sign-in answer by the screen in view and the state of the device.
TEST_F(FacebookAnswersTest, TheSignInAnswerDependsOnTheScreenInView) {
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    enterHub();

    // The match list in view: only the Facebook state is kept.
    hub()->layerTransition(hub()->screenLayer(iphoneMainMenu::kScreenMatchList));
    settle();
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenMatchList);
    facebookAnswers(true);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    EXPECT_EQ(setting(SettingsKeys::kUserName), "<unset>");
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(calls("getUserName"), 0u);

    // Signed in and on the new-match screen: the friends, no account request.
    settings()->setStringForKey(SettingsKeys::kUserName, "Already");
    hub()->actionNewGame(nullptr);
    settle();
    facebookAnswers(true);
    EXPECT_EQ(calls("getFriendList"), 1u);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(setting(SettingsKeys::kUserName), "Already");
}

TEST_F(FacebookAnswersTest, FailuresSayWhatWentWrongAndChangeNothing) {
    struct Case {
        const char* label;
        int status;  // answer to the creation; 0: no request is made
        std::string facebookName;
        std::string message;
    };
    const Case cases[] = {
        {"service error", 500, kFacebookName,
         "User Creation Failed: Please Check your internet connection and try again!"},
        {"a 200 without a usable record", 200, kFacebookName,
         "User Creation Failed: Please Check your internet connection and try again!"},
        {"no Facebook name", 0, "", "Facebook: Login failed!"},
        {"a name of control characters", 0, "\x01\x02", "Facebook: Login failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedService scripted;
        ASSERT_TRUE(scripted.ok());
        if (c.status)
            scripted.answer("POST", "/v1/users", c.status, c.status == 200 ? "{\"users\":[{\"name\":\"\"}]}" : "{}");
        useService(scripted.url());
        android().userName = c.facebookName;
        settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
        enterHub();
        openSettings();
        tvo::platform::recorders().messageBox->clear();
        tap("fbSignInButton");
        facebookAnswers(true);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(scripted.requestsTo("POST", "/v1/users").size(), c.status ? 1u : 0u);
        EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
        EXPECT_FALSE(overlayShown());
    }
}

TEST_F(FacebookAnswersTest, AFailedSignInAndASignOut) {
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    service.answer("DELETE", "/v1/sessions", 200, "{}");
    enterHub();
    openSettings();
    tap("fbSignInButton");
    facebookAnswers(false);
    EXPECT_EQ(lastMessage(), "Facebook: Login failed!");
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(hub()->isTouchEnabled());
    EXPECT_TRUE(service.requests().empty());

    tap("fbSignInButton");
    facebookAnswers(true);
    ASSERT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    hub()->setMatchListCurrentForTesting(true);

    tap("fbSignOutButton");
    EXPECT_EQ(calls("logoutFromFacebook"), 1u);
    EXPECT_FALSE(overlayShown());
    tvo::platform::postLogoutAnswer(false);  // the Android side could not sign out
    host->stepFrames(1);
    EXPECT_EQ(lastMessage(), "Network Error: Error");
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));

    tvo::platform::postLogoutAnswer(true);
    host->stepFrames(1);
    waitForCloud();
    EXPECT_EQ(lastMessage(), "Facebook: You have successfully Logout from Facebook!");
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, true));
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_FALSE(HubView(*hub()).signedInAsImage()->isVisible());
    EXPECT_EQ(HubView(*hub()).signedInName()->getString(), " ");
    EXPECT_TRUE(offered("fbSignInButton"));
    EXPECT_FALSE(item("fbSignOutButton")->isVisible());
    EXPECT_FALSE(HubView(*hub()).matchListCurrent());
    EXPECT_EQ(service.requestsTo("DELETE", "/v1/sessions").size(), 1u) << "the account's session is revoked";
}

// With "sav_fb_login" false the new-match screen's Facebook option leads to the settings screen;
// with it true it opens a Facebook session, whose answer leads to the friends.
TEST_F(FacebookAnswersTest, TheNewMatchFacebookOption) {
    enterHub();
    hub()->runNewMatchOption(2);
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    EXPECT_EQ(calls("openActiveSession"), 0u);

    settings()->setBoolForKey(SettingsKeys::kSavFbLogin, true);
    settings()->setStringForKey(SettingsKeys::kUserName, kCut);
    hub()->actionNewGame(nullptr);
    settle();
    hub()->runNewMatchOption(2);
    EXPECT_EQ(calls("openActiveSession"), 1u);
    EXPECT_FALSE(hub()->isTouchEnabled());
    facebookAnswers(true);
    EXPECT_TRUE(hub()->isTouchEnabled());
    EXPECT_EQ(calls("getFriendList"), 1u);
}
