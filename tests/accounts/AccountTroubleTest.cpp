// What the account screens do when something other than the answer itself goes wrong: a service that
// hangs, a form the service would refuse (checked before anything is sent), and a sign-in the service
// no longer knows (revoked or expired): the player is told the sign-in has ended and gets the sign-in
// form, on a scripted service and on the real one.

#include <ctime>

#include "AccountsFixture.h"
#include "ScriptedService.h"
#include "ServerProcess.h"
#include "cloud/CloudSession.h"
#include "cloud/UserService.h"

namespace {

const std::string kSession(64, 'a');

std::string userAnswer(const std::string& name) {
    return "{\"users\":[{\"name\":\"" + name + "\",\"email\":\"x@example.org\"}],\"token\":\"" + kSession + "\"}";
}

}  // namespace

class AccountTroubleTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        ASSERT_TRUE(service.ok());
        useService(service.url());
        enterHub();
        openSettings();
    }
    bool formOpenForSignIn() {
        return HubView(*hub()).accountFormOpen() && offered("signInButton") && !offered("createAccountButton");
    }
    ScriptedService service;
};

TEST_F(AccountTroubleTest, AServiceThatHangsIsGivenUpOnInSeconds) {
    service.hang("POST", "/v1/sessions", std::chrono::seconds(20));
    const auto start = std::chrono::steady_clock::now();
    submitForm("signInButton", "Hanger", "pw");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(lastMessage(), "Network Error: The game service did not answer in time. Please try again in a moment.");
    EXPECT_LT(waited, std::chrono::seconds(tvo::cloud::UserService::kAccountCallSeconds + 5));
    EXPECT_EQ(setting(SettingsKeys::kUserName), "<unset>");
    EXPECT_TRUE(offered("signInButton")) << "the player may try again";
    EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
}

TEST_F(AccountTroubleTest, AFormTheServiceWouldRefuseIsNotSent) {
    struct Case {
        const char* button;
        std::string name, password, message;
    };
    const Case cases[] = {
        {"createAccountButton", "Speedy", "", "User Creation Failed: Please enter a password."},
        {"createAccountButton", "", "pw", "User Creation Failed: Please enter a user name."},
        {"createAccountButton", " Speedy", "pw",
         "User Creation Failed: A user name cannot begin or end with a space (names are cut to 10 characters)."},
        {"createAccountButton", "Ann Marie Smith", "pw",  // cut to "Ann Marie "
         "User Creation Failed: A user name cannot begin or end with a space (names are cut to 10 characters)."},
        {"createAccountButton", "None", "pw", "User Creation Failed: The name \"none\" cannot be used."},
        {"signInButton", "Speedy", "", "Login Failed: Please enter a password."},
        {"signInButton", "", "pw", "Login Failed: Please enter a user name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.password);
        enterHub();
        openSettings();
        submitForm(c.button, c.name, c.password);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_TRUE(HubView(*hub()).accountFormOpen()) << "the form stays for a correction";
        EXPECT_TRUE(offered(c.button));
        EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AccountTroubleTest, AnEndedSessionOpensTheSignInFormInsteadOfANetworkError) {
    service.answer("POST", "/v1/sessions", 200, userAnswer("Speedy"));
    service.answer("GET", "/v1/users", 401, "{\"error\":\"not signed in\"}");
    submitForm("signInButton", "Speedy", "pw");
    ASSERT_EQ(setting(SettingsKeys::kUserName), "Speedy");
    hub()->actionNewGame(nullptr);
    settle();
    ASSERT_NE(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    tvo::platform::recorders().messageBox->clear();

    // Two calls refused for the session, the hub's random opponent and another: the player is told
    // once; the completions still run (the hub's puts the overlay away) but show no network error.
    int completions = 0;
    hub()->getAllUsers();
    tvo::cloud::UserService::getInstance()->GetUser("Other", nullptr, [&](const tvo::cloud::CloudResponse& r) {
        ++completions;
        EXPECT_TRUE(r.sessionEnded);
    });
    waitForCloud();
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    ASSERT_EQ(messages().shown().size(), 1u) << lastMessage();
    EXPECT_EQ(lastMessage(), "Signed Out: Your sign-in has ended. Please sign in again.");
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, true));
    EXPECT_TRUE(tvo::cloud::CloudSession::token().empty());
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    EXPECT_TRUE(formOpenForSignIn());
    EXPECT_TRUE(hub()->isTouchEnabled() || HubView(*hub()).accountFormOpen());

    // Signing in again works from the form it opened.
    type("userNameBox", "Speedy");
    type("passwordBox", "pw");
    tap("signInButton");
    waitForCloud();
    EXPECT_EQ(setting(SettingsKeys::kUserName), "Speedy");
}

// With the device's clock off, any call of the hub says so, once, instead of a network error; the
// next run of calls is told again.
TEST_F(AccountTroubleTest, AClockTheServiceRefusesIsNamedWhicheverCallItWas) {
    service.answer("GET", "/v1/users", 401,
                   "{\"error\":\"clock skew\",\"server_time\":" + std::to_string(std::time(nullptr) + 3600) + "}");
    const std::string clock =
        "Check Your Clock: Your device's clock is wrong (about 60 minutes off). Set the date and time, then try again.";
    for (int run = 0; run < 2; ++run) {
        tvo::platform::recorders().messageBox->clear();
        hub()->getAllUsers();  // the random opponent's look-up
        tvo::cloud::UserService::getInstance()->GetAllUsers(nullptr, [](const tvo::cloud::CloudResponse& r) {
            EXPECT_TRUE(r.clockSkew);
        });
        waitForCloud();
        ASSERT_EQ(messages().shown().size(), 1u) << lastMessage();
        EXPECT_EQ(lastMessage(), clock);
        EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    }
}

TEST_F(AccountsFixture, ASessionRevokedOnTheRealServiceEndsTheSignIn) {
    ServerProcess server;
    const std::string error = server.start();
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    enterHub();
    openSettings();
    submitForm("createAccountButton", "Revoked", "pw-revoked");
    ASSERT_EQ(setting(SettingsKeys::kUserName), "Revoked");
    // The session is revoked on the service (as by a sign-out elsewhere) while the game still holds it.
    const std::string held = tvo::cloud::CloudSession::token();
    tvo::cloud::UserService::getInstance()->SignOut(nullptr, [](const tvo::cloud::CloudResponse&) {});
    waitForCloud();
    ASSERT_TRUE(tvo::cloud::CloudSession::store(held));
    tvo::platform::recorders().messageBox->clear();

    hub()->getAllUsers();
    waitForCloud();
    ASSERT_EQ(messages().shown().size(), 1u) << lastMessage();
    EXPECT_EQ(lastMessage(), "Signed Out: Your sign-in has ended. Please sign in again.");
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    EXPECT_TRUE(HubView(*hub()).accountFormOpen());
}
