// The settings screen's account flows against every kind of answer: success, the failures the
// service names, an unreachable service, and malformed or hostile bodies, which must change
// nothing and leave the form ready for another try.

#include <cJSON.h>

#include <ctime>

#include "AccountsFixture.h"
#include "ScriptedService.h"

namespace {

// Drives the hub's settings form against a scripted service and checks four things afterwards: the
// request sent, the last message shown, the stored settings and the buttons on offer. The two case
// tables share AnswerCase, and each case ends in expectSignedInAs or expectStillSignedOut, so a
// new outcome needs only a new row. Answers are scripted before the tap that starts the call,
// because submitForm waits for pending calls before it returns. The single tests after the tables
// cover what one answer cannot show, such as follow-up calls, a second try, leaving the form early
// and signing out.
const std::string kToken(64, 'a');

// Builds the success body, one user plus a session token, through cJSON so that quotes and control
// characters in a name are escaped and the body stays valid JSON. The array takes ownership of the
// user object, so deleting the root frees it too; the printed text is a separate allocation with
// its own free.
std::string userAnswer(const std::string& name, const std::string& email) {
    cJSON* root = cJSON_CreateObject();
    cJSON* users = cJSON_AddArrayToObject(root, "users");
    cJSON* user = cJSON_CreateObject();
    cJSON_AddStringToObject(user, "name", name.c_str());
    cJSON_AddStringToObject(user, "email", email.c_str());
    cJSON_AddItemToArray(users, user);
    cJSON_AddStringToObject(root, "token", kToken.c_str());
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text;
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

// Malformed JSON, an absent key and a value that is not a string all give "<missing>", since cJSON
// accepts a null item in these calls. The text is copied before the tree that owns it is deleted.
std::string jsonMember(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "<missing>";
    cJSON_Delete(root);
    return out;
}

// A 12-character name: the account is named by its first 10 characters.
const std::string kTyped = "SpeedyJones1";
const std::string kCut = "SpeedyJone";
// Has to be a text that no setting would contain by chance, because expectSignedInAs searches
// every stored value for it.
const std::string kPassword = "pit-stop-9";

// One scripted answer with the outcome expected of it. The label doubles as the test's name, so it
// must be unique within its table and hold only letters, digits or underscores.
struct AnswerCase {
    const char* label;
    int status;
    std::string body;
    bool signedIn;
    std::string message;       // "title: message", "" for none
    std::string headers = "";  // extra header lines of the answer
};

// Lets GoogleTest print a case by its label in failure output instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const AnswerCase& c) { return os << c.label; }

// Built from all 12 typed characters, while the account name is cut to 10, so the two differ on
// purpose in the creation request.
const std::string kEmail = kTyped + BuildSettings::mailDomainSuffix();
// Expected when creation gets status 200 with a body that cannot be used; a service that cannot be
// reached has its own text.
const std::string kNetwork = "Netwwork Error: Please check your internet connection and try again.";
const std::string kServiceFault = "The game service has a problem right now. Please try again later.";
// A well-signed request 400 s away from the service's clock.
// "SERVER_TIME" stands for the service's time, filled in when the case runs.
const std::string kClockSkewAnswer = "{\"error\":\"clock skew\",\"server_time\":SERVER_TIME}";
// Replaces the 11 characters of the placeholder with the present time plus 400 s; a body without
// the placeholder passes through unchanged. Computing it at run time keeps the offset right
// however long earlier tests took.
std::string withServerTime(std::string body) {
    const size_t at = body.find("SERVER_TIME");
    if (at != std::string::npos) body.replace(at, 11, std::to_string(std::time(nullptr) + 400));
    return body;
}
// 400 s is 6.67 minutes, shown as 7; the second or so that passes before the answer is handled
// does not change the figure.
const std::string kClockMessage =
    "Check Your Clock: Your device's clock is wrong (about 7 minutes off). Set the date and time, then try again.";

}  // namespace

class AccountsAnswerTest : public AccountsFixture {
protected:
    // The service address is set before the hub is entered, so calls made on entry already go to
    // the scripted service. A failed assertion here keeps the test body from running.
    void SetUp() override {
        AccountsFixture::SetUp();
        ASSERT_TRUE(service.ok());
        useService(service.url());
        enterHub();
        openSettings();
        ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    }
    // The form stays open with the typed text; nothing of an account is stored.
    void expectStillSignedOut(const std::string& submitButton) {
        // "<unset>" is the fallback of setting(), so this demands that no name was ever written,
        // which is stricter than the "none" value a sign-out leaves behind.
        EXPECT_EQ(setting(SettingsKeys::kUserName), "<unset>");
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, false));
        EXPECT_TRUE(HubView(*hub()).accountFormOpen());
        // Returns from this helper before the null box is used below; the calling test goes on.
        ASSERT_NE(HubView(*hub()).userNameBox(), nullptr);
        // The box keeps the full 12 characters, as the cut to 10 applies to what is sent and
        // stored.
        EXPECT_EQ(HubView(*hub()).userNameBox()->getText(), kTyped);
        EXPECT_TRUE(offered(submitButton));
        EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    }
    void expectSignedInAs(const std::string& name, const std::string& email) {
        EXPECT_EQ(setting(SettingsKeys::kUserName), name);
        // Despite its name, this key holds the account's email, not the password.
        EXPECT_EQ(setting(SettingsKeys::kUserPassword), email);
        EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, false));
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check.
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavFbLogin, true));
        EXPECT_FALSE(HubView(*hub()).accountFormOpen());
        EXPECT_EQ(HubView(*hub()).userNameBox(), nullptr);
        EXPECT_EQ(node("passwordBox"), nullptr);
        EXPECT_TRUE(offered("signOutButton"));
        EXPECT_FALSE(offered("signInButton"));
        EXPECT_FALSE(offered("createAccountButton"));
        EXPECT_TRUE(offered("fbSignInButton"));
        EXPECT_TRUE(HubView(*hub()).signedInAsImage()->isVisible());
        EXPECT_EQ(HubView(*hub()).signedInName()->getString(), name + "  ");
        // The password is nowhere in the settings store.
        for (const auto& entry : settings()->allValues())
            EXPECT_EQ(settings()->getStringForKey(entry.first.c_str()).find(kPassword), std::string::npos)
                << entry.first;
    }

    // Each test gets its own service, so scripted answers do not carry over. It outlives the host,
    // which TearDown resets before the members are destroyed.
    ScriptedService service;
};

class CreationAnswerTest : public AccountsAnswerTest, public ::testing::WithParamInterface<AnswerCase> {};

// Submits the creation form once per case. Exactly one request must arrive, so a busy or failing
// answer is not retried unasked, and it carries the cut name with the uncut email.
TEST_P(CreationAnswerTest, StoresTheAccountOnlyOnARealOne) {
    const AnswerCase& c = GetParam();
    service.answer("POST", "/v1/users", c.status, withServerTime(c.body), -1, c.headers);
    submitForm("createAccountButton", kTyped, kPassword);

    const auto sent = service.requestsTo("POST", "/v1/users");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonMember(sent[0].body, "name"), kCut);
    EXPECT_EQ(jsonMember(sent[0].body, "email"), kEmail);
    EXPECT_EQ(jsonMember(sent[0].body, "password"), kPassword);
    EXPECT_EQ(lastMessage(), c.message);
    if (c.signedIn)
        expectSignedInAs(kCut, kEmail);
    else
        expectStillSignedOut("createAccountButton");
}

// NameTaken and InvalidPasswordAs400 share status 400, so the error text has to choose the
// message. A Retry-After of 150 s is 2.5 minutes and is shown as 3. The last five cases answer 200
// with an unusable body, which proves that the status alone does not sign anyone in.
INSTANTIATE_TEST_SUITE_P(
    Answers, CreationAnswerTest,
    ::testing::Values(
        AnswerCase{"Created", 200, userAnswer(kCut, kEmail), true,
                   "User Created: User " + kCut + " created succesfully"},
        AnswerCase{"NameTaken", 400, "{\"error\":\"name taken\"}", false,
                   "Username Already Taken!: User Creation Failed"},
        AnswerCase{"ServerError", 500, "{\"error\":\"boom\"}", false, "User Creation Failed: " + kServiceFault},
        AnswerCase{"InvalidName", 422, "{\"error\":\"invalid name\"}", false,
                   "User Creation Failed: That user name cannot be used. Use 1 to 10 characters, no "
                   "space at either end, and not \"none\"."},
        AnswerCase{"InvalidPasswordAs400", 400, "{\"error\":\"invalid password\"}", false,
                   "User Creation Failed: Please enter a password."},
        AnswerCase{"ClockSkew", 401, kClockSkewAnswer, false, kClockMessage},
        AnswerCase{"RateLimited", 429, "{\"error\":\"too many attempts\"}", false,
                   "User Creation Failed: Too many attempts. Please try again in 3 minutes.", "Retry-After: 150\r\n"},
        AnswerCase{"NameNotAString", 200, "{\"users\":[{\"name\":123,\"email\":\"x\"}],\"token\":\"" + kToken + "\"}",
                   false, kNetwork},
        AnswerCase{"NameWithControlCharacter", 200, userAnswer("Speedy\x07Jo", kEmail), false, kNetwork},
        AnswerCase{"HugeName", 200, userAnswer(std::string(100000, 'x'), kEmail), false, kNetwork},
        AnswerCase{"NoUsers", 200, "{\"users\":[]}", false, kNetwork},
        AnswerCase{"NotJson", 200, "<html>fine</html>", false, kNetwork}),
    [](const auto& info) { return std::string(info.param.label); });

class SignInAnswerTest : public AccountsAnswerTest, public ::testing::WithParamInterface<AnswerCase> {};

// Same course as the creation test, but the stored email must be the one in the answer, not one
// derived from the typed name. An empty expected message means that no box was shown.
TEST_P(SignInAnswerTest, SignsInOnlyOnARealOne) {
    const AnswerCase& c = GetParam();
    service.answer("POST", "/v1/sessions", c.status, withServerTime(c.body), -1, c.headers);
    submitForm("signInButton", kTyped, kPassword);

    const auto sent = service.requestsTo("POST", "/v1/sessions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jsonMember(sent[0].body, "name"), kCut);
    EXPECT_EQ(lastMessage(), c.message);
    if (c.signedIn)
        expectSignedInAs(kCut, "jo@example.org");
    else
        expectStillSignedOut("signInButton");
}

// Waits under a minute are told in seconds, here 2 and 45. An unusable 200 body appears under the
// "Login Failed" title, unlike creation, which uses kNetwork.
INSTANTIATE_TEST_SUITE_P(
    Answers, SignInAnswerTest,
    ::testing::Values(AnswerCase{"SignedIn", 200, userAnswer(kCut, "jo@example.org"), true, ""},
                      AnswerCase{"WrongPassword", 404, "{\"error\":\"wrong name or password\"}", false,
                                 "Login Failed: Incorrect UserName/Password"},
                      AnswerCase{"ServerError", 500, "{\"error\":\"boom\"}", false, "Login Failed: " + kServiceFault},
                      AnswerCase{"Busy", 503, "{\"error\":\"busy, try again\"}", false,
                                 "Login Failed: The game service is busy. Please try again in 2 "
                                 "seconds.",
                                 "Retry-After: 2\r\n"},
                      AnswerCase{"ClockSkew", 401, kClockSkewAnswer, false, kClockMessage},
                      AnswerCase{"RateLimited", 429, "{\"error\":\"too many attempts\"}", false,
                                 "Login Failed: Too many attempts. Please try again in 45 seconds.",
                                 "Retry-After: 45\r\n"},
                      AnswerCase{"NameNotAString", 200, "{\"users\":[{\"name\":[1]}]}", false,
                                 "Login Failed: Please check your internet connection and try "
                                 "again."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AccountsAnswerTest, AnUnreachableServiceIsANetworkError) {
    // Replaces the address set in SetUp with a loopback port where no listener is expected, so the
    // connection itself fails.
    useService("http://127.0.0.1:1");
    submitForm("createAccountButton", kTyped, kPassword);
    EXPECT_EQ(lastMessage(),
              "Network Error: The game service cannot be reached. Check your Internet connection and try again.");
    expectStillSignedOut("createAccountButton");
}

// An email of 5006 characters costs only the email: the sign-in still succeeds, whereas an
// oversized name makes the whole answer unusable.
TEST_F(AccountsAnswerTest, AnOverlongEmailIsNotStored) {
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, std::string(5000, 'e') + "@x.org"));
    submitForm("createAccountButton", kTyped, kPassword);
    expectSignedInAs(kCut, "");
}

// The registration follows the sign-in without another tap, and submitForm's wait covers it as
// well. The "token" it sends is the device's, not the session's.
TEST_F(AccountsAnswerTest, RegistersTheDeviceForPushAfterASignIn) {
    settings()->setStringForKey(SettingsKeys::kRegId, std::string(64, 'd'));
    service.answer("POST", "/v1/sessions", 200, userAnswer(kCut, "jo@example.org"));
    service.answer("POST", "/v1/push/devices", 200, "{\"notifications\":[]}");
    submitForm("signInButton", kTyped, kPassword);

    const auto push = service.requestsTo("POST", "/v1/push/devices");
    ASSERT_EQ(push.size(), 1u);
    EXPECT_EQ(jsonMember(push[0].body, "token"), std::string(64, 'd'));
    EXPECT_EQ(jsonMember(push[0].body, "user"), kCut);
    EXPECT_EQ(jsonMember(push[0].body, "type"), "Android");
}

TEST_F(AccountsAnswerTest, WithoutADeviceTokenNoPushRegistrationIsSent) {
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    submitForm("createAccountButton", kTyped, kPassword);
    expectSignedInAs(kCut, kEmail);
    EXPECT_TRUE(service.requestsTo("POST", "/v1/push").empty());
}

TEST_F(AccountsAnswerTest, AFailedCreationCanBeSubmittedAgain) {
    // The final 1 limits this answer to the first request, so the next one gets the success
    // scripted below.
    service.answer("POST", "/v1/users", 400, "{\"error\":\"name taken\"}", 1);
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    submitForm("createAccountButton", kTyped, kPassword);
    expectStillSignedOut("createAccountButton");
    // A bare tap resubmits the text still in the form; submitForm would tap once to open it and
    // then type again.
    tap("createAccountButton");
    waitForCloud();
    EXPECT_EQ(service.requestsTo("POST", "/v1/users").size(), 2u);
    expectSignedInAs(kCut, kEmail);
}

TEST_F(AccountsAnswerTest, AnAnswerAfterTheFormWasLeftStillSignsIn) {
    service.answer("POST", "/v1/sessions", 200, userAnswer(kCut, "jo@example.org"));
    // Spells out submitForm without its wait, so that the call is still pending when the player
    // leaves. The first tap opens the form and the second submits it.
    tap("signInButton");
    type("userNameBox", kTyped);
    type("passwordBox", kPassword);
    tap("signInButton");
    // The player cancels the overlay and leaves before the answer is handled.
    hub()->actionLoadingCancel(nullptr);
    hub()->actionNewGame(nullptr);
    EXPECT_FALSE(HubView(*hub()).accountFormOpen());
    waitForCloud();
    EXPECT_EQ(setting(SettingsKeys::kUserName), kCut);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, false));
    EXPECT_TRUE(HubView(*hub()).signOutButton()->isVisible());
}

TEST_F(AccountsAnswerTest, SignOutForgetsTheAccountAndRevokesTheSession) {
    // Without a stored device token there would be nothing to unlink at sign-out, and the order
    // checked below could not be seen.
    settings()->setStringForKey(SettingsKeys::kRegId, std::string(64, 'd'));
    service.answer("POST", "/v1/sessions", 200, userAnswer(kCut, "jo@example.org"));
    service.answer("POST", "/v1/push/devices", 200, "{\"notifications\":[]}");
    service.answer("DELETE", "/v1/push/devices/", 200, "{}");
    service.answer("DELETE", "/v1/sessions", 200, "{}");
    submitForm("signInButton", kTyped, kPassword);
    ASSERT_TRUE(offered("signOutButton"));

    tap("signOutButton");
    waitForCloud();
    EXPECT_EQ(lastMessage(), "Game: You have successfully Logout!");
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, true));
    EXPECT_EQ(service.requestsTo("DELETE", "/v1/sessions").size(), 1u);
    // The device is unlinked from the account first, while the session still holds.
    const auto sent = service.requests();
    // Guards the index size() - 2, which would wrap around for fewer than two requests.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2].method + " " + sent[sent.size() - 2].target,
              "DELETE /v1/push/devices/" + std::string(64, 'd'));
    EXPECT_EQ(sent.back().method + " " + sent.back().target, "DELETE /v1/sessions");
    EXPECT_TRUE(offered("createAccountButton"));
    EXPECT_TRUE(offered("signInButton"));
    EXPECT_FALSE(offered("signOutButton"));
    const float h = HubView(*hub()).winSize().height;
    // Signing out puts both buttons back in place: with a height of 320 and a sign-in button 40
    // high, creation sits at 160 and sign-in at 160 - 88 = 72.
    EXPECT_FLOAT_EQ(HubView(*hub()).createAccountButton()->getPositionY(), h / 2);
    EXPECT_FLOAT_EQ(HubView(*hub()).signInButton()->getPositionY(),
                    h / 2 - 2.2f * HubView(*hub()).signInButton()->getContentSize().height);
    EXPECT_EQ(HubView(*hub()).signedInName()->getString(), " ");
    EXPECT_FALSE(HubView(*hub()).signedInAsImage()->isVisible());
}

// Reached from the new-match screen's random opponent, a new account goes straight on to a random
// match.
TEST_F(AccountsFixture, AnAccountMadeForARandomMatchGoesOnToOne) {
    ScriptedService service;
    ASSERT_TRUE(service.ok());
    useService(service.url());
    service.answer("POST", "/v1/users", 200, userAnswer(kCut, kEmail));
    // The list includes the player's own account, so the look-up must skip it; with one other user
    // left, the random choice can only be "Rival".
    service.answer("GET", "/v1/users", 200, "{\"users\":[{\"name\":\"" + kCut + "\"},{\"name\":\"Rival\"}]}");
    enterHub();
    // An earlier visit through the Settings button does not count.
    openSettings();
    hub()->actionNewGame(nullptr);
    settle();
    tap("newMatchOption0");
    settle();
    // Nobody is signed in yet, so asking for a random opponent leads to the settings screen first.
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    submitForm("createAccountButton", kTyped, kPassword);
    settle();
    EXPECT_EQ(setting(SettingsKeys::kUserName), kCut);
    // On this route the usual "User Created" message is left out.
    EXPECT_TRUE(messages().shown().empty()) << lastMessage();
    EXPECT_EQ(service.requestsTo("GET", "/v1/users").size(), 1u);
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
    EXPECT_EQ(HubView(*hub()).pendingOpponent(), "Rival");
}
