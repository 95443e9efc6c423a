// Facebook sign-in on the hub, through the recording Android side: the two buttons, the sign-in
// answer on each kind of screen, the cloud account made or found from it (against the real
// torvalo-server with a stand-in identity provider on loopback, and against a scripted service for
// the requests and the failures), and sign-out.

#include <cJSON.h>

#include <filesystem>

#include "accounts/AccountsFixture.h"
#include "accounts/ScriptedService.h"
#include "accounts/ServerProcess.h"
#include "cloud/UserService.h"
#include "engine/Label.h"
#include "platform/AndroidBridge.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "support/IdentityProviderStandIn.h"

namespace {

// Gives "<missing>" when the member is absent, is not a string, or the text is not JSON at all,
// since cJSON's lookup, type check and delete accept a null root. The value belongs to the parsed
// tree, so it is copied into out before the tree is deleted.
std::string jsonMember(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "<missing>";
    cJSON_Delete(root);
    return out;
}

// The service's answer to a successful sign-in: one user record and a session token of 64
// characters. Name and email are put in unescaped, so they must not contain quotes or backslashes.
std::string userAnswer(const std::string& name, const std::string& email) {
    return "{\"users\":[{\"name\":\"" + name + "\",\"email\":\"" + email + "\"}],\"token\":\"" + std::string(64, 'a') +
           "\"}";
}

// A Facebook name of 14 characters signs in as its first 10.
const std::string kFacebookName = "Lewis Hamilto44";
const std::string kCut = "Lewis Hami";
// The address is built from the cut name, not the full Facebook name. It has to stand after kCut,
// because the objects of one source file are initialised in the order they are written.
const std::string kEmail = kCut + BuildSettings::mailDomainSuffix();
const std::string kToken = "EAATstandintoken";
// Both the identity provider and the server that asks it are started with this id and secret.
constexpr const char* kAppId = "777";
constexpr const char* kAppSecret = "provider-secret";

}  // namespace

// Plays the Android side of a Facebook sign-in. A test sets the user name and access token that
// the recording bridge will report, enters the hub, taps a button, and then lets facebookAnswers()
// deliver the result. The hub turns a success into a request to the cloud service, whose answer
// ends up in the settings and on the buttons, where expectFacebookAccount() looks. The recorded
// calls show what the hub asked of Android on the way.
class FacebookSignInTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        android().userName = kFacebookName;
        android().accessToken = kToken;
    }
    static tvo::platform::RecordingAndroidBridge& android() { return *tvo::platform::recorders().android; }
    // Counts exact matches in everything recorded so far, so a test with several steps sees a
    // running total unless it clears the recorder.
    static size_t calls(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : android().calls()) n += c == name ? 1 : 0;
        return n;
    }
    bool overlayShown() { return hub()->getChildByTag(iphoneMainMenu::kLoadingTag) != nullptr; }
    // The Android side answers a sign-in; the answer reaches the hub in the next frame step.
    void facebookAnswers(bool success) {
        // The order matters: posting only queues the answer, the frame step hands it to the hub,
        // and only then can a cloud request be under way for waitForCloud() to wait on.
        tvo::platform::postLoginAnswer(success);
        host->stepFrames(1);
        waitForCloud();
    }
    void expectFacebookAccount(const std::string& name, const std::string& email) {
        EXPECT_EQ(setting(SettingsKeys::kUserName), name);
        // For a Facebook account the password setting holds the email address, as there is no
        // password to keep.
        EXPECT_EQ(setting(SettingsKeys::kUserPassword), email);
        // Here and in the next line the default is the opposite of the expected value, so a
        // setting that was never written fails the check.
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

// Runs against a real server that checks the token with the provider, so the account found by the
// second device has to come from the service and not from anything on the first.
TEST_F(FacebookSignInTest, TheButtonMakesTheAccountOnTheServiceAndASecondDeviceFindsIt) {
    IdentityProviderStandIn provider(kAppId, kAppSecret);
    ASSERT_TRUE(provider.isRunning());
    ServerProcess server;
    const std::string error = server.startWithProvider(provider.url(), kAppId, kAppSecret);
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    // A token for provider user 7001. The second device later gets another token for the same
    // user, which is what ties the two sign-ins to one account.
    android().accessToken = provider.issue("7001");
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

    // The account is on the service under the cut name, and no password opens it: not the one the
    // accounts once shared, not an empty one.
    for (const char* password : {"000000", ""}) {
        // Starts at 0 so that a callback that never ran cannot pass for the expected 404. The
        // callback writes to this local, so the wait must come before the end of the loop body.
        long status = 0;
        tvo::cloud::UserService::getInstance()->Authenticate(
            kCut, password, nullptr, [&](const tvo::cloud::CloudResponse& r) { status = r.statusCode; });
        waitForCloud();
        EXPECT_EQ(status, 404) << "password \"" << password << "\"";
    }

    // Another device of the same Facebook user, with a token of its own, reaches the same account;
    // away from the settings screen the friends are asked for at once.
    char pattern[] = "/tmp/torvalo-fb-second-XXXXXX";
    // mkdtemp replaces the X's in place, so from here on pattern holds the real path, which the
    // cleanup at the end uses.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    newDevice(std::string(pattern) + "/");
    useService(server.url());
    // Forgets the first device's calls, so the single getFriendList counted below belongs to the
    // second.
    android().clear();
    android().userName = kFacebookName;
    android().accessToken = provider.issue("7001");
    enterHub();
    // Checked first because the handling of the answer depends on the screen in view. No button is
    // tapped here: the answer alone starts the sign-in.
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenWelcome);
    facebookAnswers(true);
    expectFacebookAccount(kCut, kEmail);
    EXPECT_EQ(calls("getFriendList"), 1u);
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

TEST_F(FacebookSignInTest, ANameTakenBySomeoneElseGivesAVariantAndThePlayerIsTold) {
    IdentityProviderStandIn provider(kAppId, kAppSecret);
    ASSERT_TRUE(provider.isRunning());
    ServerProcess server;
    const std::string error = server.startWithProvider(provider.url(), kAppId, kAppSecret);
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    long created = 0;
    // Takes the name for another player before Facebook asks for it, which forces the service to
    // choose a variant.
    tvo::cloud::UserService::getInstance()->CreateUser(kCut, "someone-elses", "x@example.test", nullptr,
                                                       [&](const tvo::cloud::CloudResponse& r) {
                                                           created = r.statusCode;
                                                       });
    waitForCloud();
    ASSERT_EQ(created, 200);
    // Puts the device back to signed out before the hub is built, so the Facebook button is on
    // offer.
    settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    enterHub();
    openSettings();
    tvo::platform::recorders().messageBox->clear();

    android().accessToken = provider.issue("7002");
    tap("fbSignInButton");
    facebookAnswers(true);
    // The variant keeps the length of ten: the last letter of "Lewis Hami" gives way to a 2.
    EXPECT_EQ(lastMessage(), "Facebook: The name Lewis Hami belongs to another player, so you play as Lewis Ham2.");
    // Only the name changes. The address still comes from the name that was asked for, so it does
    // not match the variant.
    expectFacebookAccount("Lewis Ham2", kEmail);

    // A token the provider does not vouch for signs nobody in.
    settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    // Together with the name reset above this undoes the first sign-in, so the checks below cannot
    // be met by what it left behind.
    settings()->setBoolForKey(SettingsKeys::kSavFbLogin, false);
    enterHub();
    openSettings();
    android().accessToken = "forged-token";
    tap("fbSignInButton");
    facebookAnswers(true);
    EXPECT_EQ(lastMessage(), "Facebook: Login failed!");
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    EXPECT_TRUE(offered("fbSignInButton"));
    EXPECT_FALSE(overlayShown());
}

// Swaps the real server for a scripted one that gives fixed answers and keeps the requests it
// received. Tests can then check exactly what was sent and bring about failures at will.
class FacebookAnswersTest : public FacebookSignInTest {
protected:
    void SetUp() override {
        FacebookSignInTest::SetUp();
        ASSERT_TRUE(service.ok());
        useService(service.url());
    }
    ScriptedService service;
};

TEST_F(FacebookAnswersTest, ASignedInAccountIsRegisteredForPushAndTheRequestCarriesTheTokenAndCutName) {
    // The push registration needs the device's own push token, so it has to be in the settings
    // before the sign-in.
    settings()->setStringForKey(SettingsKeys::kRegId, std::string(64, 'd'));
    service.answer("POST", "/v1/sessions/facebook", 200, userAnswer(kCut, kEmail));
    service.answer("POST", "/v1/push/devices", 200, "{\"notifications\":[]}");
    enterHub();
    hub()->actionNewGame(nullptr);  // the new-match screen's Facebook option, signed out
    settle();
    facebookAnswers(true);

    EXPECT_TRUE(service.requestsTo("POST", "/v1/users").empty()) << "no account with a password is made";
    const auto create = service.requestsTo("POST", "/v1/sessions/facebook");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(jsonMember(create[0].body, "token"), kToken);
    EXPECT_EQ(jsonMember(create[0].body, "name"), kCut);
    EXPECT_EQ(jsonMember(create[0].body, "email"), kEmail);
    // The helper's "<missing>" shows that the request has no password member at all.
    EXPECT_EQ(jsonMember(create[0].body, "password"), "<missing>");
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
    service.answer("POST", "/v1/sessions/facebook", 200, userAnswer(kCut, kEmail));
    enterHub();

    // The match list in view: only the Facebook state is kept.
    hub()->layerTransition(hub()->screenLayer(iphoneMainMenu::kScreenMatchList));
    settle();
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenMatchList);
    facebookAnswers(true);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    EXPECT_EQ(setting(SettingsKeys::kUserName), "<unset>");
    EXPECT_TRUE(service.requests().empty());
    // Not even the Android side is asked for the name, so the answer is dropped before any account
    // work begins.
    EXPECT_EQ(calls("getUserName"), 0u);

    // Signed in and on the new-match screen: the friends, no account request.
    settings()->setStringForKey(SettingsKeys::kUserName, "Already");
    hub()->actionNewGame(nullptr);
    settle();
    facebookAnswers(true);
    // The count covers the whole test, so the one call also proves that the answer on the match
    // list asked for no friends.
    EXPECT_EQ(calls("getFriendList"), 1u);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(setting(SettingsKeys::kUserName), "Already");
}

TEST_F(FacebookAnswersTest, FailuresSayWhatWentWrongAndChangeNothing) {
    struct Case {
        const char* label;
        int status;  // answer to the sign-in; 0: no request is made
        std::string body;
        std::string facebookName;
        std::string token;
        std::string message;
    };
    // The status decides the message: 500 blames the service, 503 names the wait from its
    // Retry-After header (5 seconds), and 401 is a plain failed login. A 200 whose record has an
    // empty name is still a failure. In the last three rows the name or token is unusable, so the
    // hub must stop before sending anything.
    const Case cases[] = {
        {"service error", 500, "{\"error\":\"internal error\"}", kFacebookName, kToken,
         "Facebook: The game service has a problem right now. Please try again later."},
        {"the provider cannot be reached", 503, "{\"error\":\"facebook cannot be reached, try again\"}", kFacebookName,
         kToken, "Facebook: The game service is busy. Please try again in 5 seconds."},
        {"a token the provider refuses", 401, "{\"error\":\"facebook sign-in refused\"}", kFacebookName, kToken,
         "Facebook: Login failed!"},
        {"a 200 without a usable record", 200, "{\"users\":[{\"name\":\"\"}]}", kFacebookName, kToken,
         "User Creation Failed: Please Check your internet connection and try again!"},
        {"no Facebook name", 0, "", "", kToken, "Facebook: Login failed!"},
        {"a name of control characters", 0, "", "\x01\x02", kToken, "Facebook: Login failed!"},
        {"no access token", 0, "", kFacebookName, "", "Facebook: Login failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new service for each case, so the request count below belongs to that case alone.
        ScriptedService scripted;
        ASSERT_TRUE(scripted.ok());
        if (c.status)
            scripted.answer("POST", "/v1/sessions/facebook", c.status, c.body, -1,
                            c.status == 503 ? "Retry-After: 5\r\n" : "");
        useService(scripted.url());
        android().userName = c.facebookName;
        android().accessToken = c.token;
        // Every case starts signed out, and the same value is expected at the end, because a
        // failure must leave the settings as they were.
        settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
        enterHub();
        openSettings();
        tvo::platform::recorders().messageBox->clear();
        tap("fbSignInButton");
        facebookAnswers(true);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(scripted.requestsTo("POST", "/v1/sessions/facebook").size(), c.status ? 1u : 0u);
        EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
        EXPECT_FALSE(overlayShown());
    }
}

TEST_F(FacebookAnswersTest, AFailedSignInAndASignOut) {
    settings()->setStringForKey(SettingsKeys::kRegId, std::string(64, 'd'));
    service.answer("POST", "/v1/sessions/facebook", 200, userAnswer(kCut, kEmail));
    service.answer("POST", "/v1/push/devices", 200, "{\"notifications\":[]}");
    service.answer("DELETE", "/v1/push/devices/", 200, "{}");
    service.answer("DELETE", "/v1/sessions", 200, "{}");
    enterHub();
    openSettings();
    tap("fbSignInButton");
    facebookAnswers(false);
    EXPECT_EQ(lastMessage(), "Facebook: Login failed!");
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(hub()->isTouchEnabled());
    // A refusal on the Android side ends the attempt before the service hears of it.
    EXPECT_TRUE(service.requests().empty());

    tap("fbSignInButton");
    facebookAnswers(true);
    ASSERT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));
    // Set to true so that the check after the sign-out shows it was really cleared and not false
    // all along.
    hub()->setMatchListCurrentForTesting(true);

    // The tap only asks Android to sign out. The account stays until the answer comes, which is
    // why the refused sign-out below leaves kSavFbLogin true.
    tap("fbSignOutButton");
    EXPECT_EQ(calls("logoutFromFacebook"), 1u);
    EXPECT_FALSE(overlayShown());
    tvo::platform::postLogoutAnswer(false);  // the Android side could not sign out
    host->stepFrames(1);
    EXPECT_EQ(lastMessage(), "Network Error: Error");
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, false));

    tvo::platform::postLogoutAnswer(true);
    host->stepFrames(1);
    // The sign-out sends its requests to the service after Android has agreed, so they have to
    // finish before they are counted.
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
    // The device's push link goes first, while the session still holds.
    const auto requests = service.requests();
    // The lines below index from the end. With fewer than two requests the unsigned size() - 2
    // would wrap round to a huge index.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].method + " " + requests[requests.size() - 2].target,
              "DELETE /v1/push/devices/" + std::string(64, 'd'));
    EXPECT_EQ(requests.back().method + " " + requests.back().target, "DELETE /v1/sessions");
}

// With "sav_fb_login" false the new-match screen's Facebook option leads to the settings screen;
// with it true it opens a Facebook session, whose answer leads to the friends.
TEST_F(FacebookAnswersTest, TheNewMatchFacebookOption) {
    enterHub();
    hub()->runNewMatchOption(2);
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    // Signed out, the option only changes the screen and leaves Android alone.
    EXPECT_EQ(calls("openActiveSession"), 0u);

    // The flag and the user name are both set, so the hub sees a device that is already signed in
    // with Facebook.
    settings()->setBoolForKey(SettingsKeys::kSavFbLogin, true);
    settings()->setStringForKey(SettingsKeys::kUserName, kCut);
    hub()->actionNewGame(nullptr);
    settle();
    hub()->runNewMatchOption(2);
    EXPECT_EQ(calls("openActiveSession"), 1u);
    // Touches stay off between opening the session and its answer, so the player cannot start
    // something else meanwhile. The answer has to turn them on again.
    EXPECT_FALSE(hub()->isTouchEnabled());
    facebookAnswers(true);
    EXPECT_TRUE(hub()->isTouchEnabled());
    EXPECT_EQ(calls("getFriendList"), 1u);
}
