// Facebook sign-in through the identity provider (a stand-in on loopback that answers as the real one
// does): the account is bound to the provider's user id, named by the name asked for while it is free
// and by a numbered variant otherwise, and no password opens it. Also the sign-out's device unlink.
#include <cstdlib>

#include "server/ServiceFixture.h"
#include "support/IdentityProviderStandIn.h"

namespace servertest {
namespace {

constexpr const char* kAppId = "4242";
constexpr const char* kAppSecret = "stand-in-app-secret";

class FacebookSessions : public Service {
protected:
    bool startInSetUp() const override { return false; }
    void SetUp() override {
        Service::SetUp();
        ASSERT_TRUE(provider.isRunning());
        setenv("TORVALO_IDENTITY_APP_SECRET", kAppSecret, 1);
        ASSERT_TRUE(startServer(m_server, {"--identity-provider", provider.url(), "--identity-app-id", kAppId}))
            << readFile(logFile());
    }
    // Signs in with a token; the client keeps the session on success.
    Reply facebook(TestClient& c, const std::string& token, const std::string& name) {
        cJSON* body = cJSON_CreateObject();
        cJSON_AddStringToObject(body, "token", token.c_str());
        cJSON_AddStringToObject(body, "name", name.c_str());
        cJSON_AddStringToObject(body, "email", (name + "@players.torvalo.test").c_str());
        char* text = cJSON_PrintUnformatted(body);
        Reply r = c.call("POST", "/v1/sessions/facebook", text);
        cJSON_free(text);
        cJSON_Delete(body);
        if (r.status == 200) c.token = jsonString(r.json(), "token");
        return r;
    }
    static std::string signedInName(const Reply& r) {
        const cJSON* users = cJSON_GetObjectItemCaseSensitive(r.json(), "users");
        return cJSON_GetArraySize(users) == 1 ? jsonString(cJSON_GetArrayItem(users, 0), "name") : "<none>";
    }

    IdentityProviderStandIn provider{kAppId, kAppSecret};
};

TEST_P(FacebookSessions, TheProvidersUserOwnsTheAccountAndNoPasswordOpensIt) {
    auto first = client();
    Reply made = facebook(*first, provider.issue("1001"), "Lewis Hamilto44");
    ASSERT_EQ(made.status, 200) << made.body;
    EXPECT_EQ(signedInName(made), "Lewis Hami") << "the name cut to 10 characters";
    EXPECT_EQ(first->call("GET", "/v1/users/Lewis%20Hami").status, 200) << "the answer is a working session";

    // A second device of the same provider user, with another token, reaches the same account,
    // whatever name it asks for.
    auto second = client();
    Reply again = facebook(*second, provider.issue("1001"), "Someone Else");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(signedInName(again), "Lewis Hami");

    // The Sign In form cannot open it: no password works, not the empty one nor the old fixed one.
    for (const char* password : {"", "000000", "secret-pw"}) {
        cJSON* body = cJSON_CreateObject();
        cJSON_AddStringToObject(body, "name", "Lewis Hami");
        cJSON_AddStringToObject(body, "password", password);
        char* text = cJSON_PrintUnformatted(body);
        Reply r = client()->call("POST", "/v1/sessions", text);
        cJSON_free(text);
        cJSON_Delete(body);
        EXPECT_NE(r.status, 200) << "password \"" << password << "\"";
    }
}

TEST_P(FacebookSessions, ATakenNameGivesEachNewUserAVariantOfItsOwn) {
    auto owner = player("Jenson But");  // a password account took the name first
    struct Case {
        const char* user;
        const char* name;
        const char* account;
    };
    const Case cases[] = {
        {"2001", "Jenson Button", "Jenson Bu2"},  // taken by the password account
        {"2002", "Jenson Butler", "Jenson Bu3"},  // same first ten characters, another provider user
        {"2003", "none", "none2"},                // the game's signed-out marker is never a name
        {"2004", "Kimi R  ", "Kimi R"},           // trailing spaces go
        {"2005", "Kimi R", "Kimi R2"},
    };
    for (const Case& c : cases) {
        Reply r = facebook(*client(), provider.issue(c.user), c.name);
        ASSERT_EQ(r.status, 200) << c.user << ": " << r.body;
        EXPECT_EQ(signedInName(r), c.account) << c.user;
    }
    // Each provider user keeps its own account on the next sign-in.
    EXPECT_EQ(signedInName(facebook(*client(), provider.issue("2002"), "Jenson Butler")), "Jenson Bu3");
    EXPECT_EQ(signedInName(facebook(*client(), provider.issue("2001"), "Jenson Button")), "Jenson Bu2");
}

TEST_P(FacebookSessions, TokensTheProviderDoesNotVouchForMakeNoAccount) {
    const int64_t now = IdentityProviderStandIn::nowSeconds();
    provider.know("other-app", {"3001", "9999", now + 3600, true});
    provider.know("expired", {"3002", kAppId, now - 10, true});
    provider.know("revoked", {"3003", kAppId, now + 3600, false});
    provider.know("no-user", {"", kAppId, now + 3600, true});
    struct Case {
        const char* token;
        long status;
        const char* error;
    };
    const Case cases[] = {
        {"other-app", 401, "facebook sign-in refused"},    {"expired", 401, "facebook sign-in refused"},
        {"revoked", 401, "facebook sign-in refused"},      {"no-user", 401, "facebook sign-in refused"},
        {"never-issued", 401, "facebook sign-in refused"}, {"", 422, "invalid token"},
    };
    for (const Case& c : cases) {
        Reply r = facebook(*client(), c.token, "Mika Hakkinen");
        EXPECT_EQ(r.status, c.status) << c.token << ": " << r.body;
        EXPECT_EQ(jsonString(r.json(), "error"), c.error) << c.token;
    }
    EXPECT_EQ(facebook(*client(), provider.issue("3004"), "").status, 422) << "a name is needed";

    provider.failEverything(true);
    Reply down = facebook(*client(), provider.issue("3005"), "Mika Hakkinen");
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_FALSE(down.retryAfter.empty());
    provider.failEverything(false);

    // None of them made the account: the first vouched-for sign-in gets the name itself.
    Reply r = facebook(*client(), provider.issue("3006"), "Mika Hakkinen");
    EXPECT_EQ(signedInName(r), "Mika Hakki");
    EXPECT_EQ(readFile(logFile()).find(kAppSecret), std::string::npos) << "the app secret is never logged";
}

TEST_P(FacebookSessions, WithoutAProviderFacebookSignInIsNotAvailable) {
    m_server.stop();
    unsetenv("TORVALO_IDENTITY_APP_SECRET");
    ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
    Reply r = facebook(*client(), "anything", "Nico Rosberg");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(provider.inspections(), 0);
    m_server.stop();
    // A provider address in clear text off loopback, or one without its secret, keeps the service down.
    ServerProcess refused;
    EXPECT_FALSE(startServer(refused, {"--identity-provider", "http://provider.example", "--identity-app-id", kAppId}));
    EXPECT_FALSE(startServer(refused, {"--identity-provider", provider.url(), "--identity-app-id", kAppId}));
}

TEST_P(FacebookSessions, SignOutUnlinksTheDeviceAndDropsWhatWasQueuedForIt) {
    auto alice = player("alice");
    auto bob = player("bob");
    ASSERT_EQ(alice->call("POST", "/v1/db/torvalo/games_alice", matchDoc("g1", "alice", "bob")).status, 200);
    Reply device = client()->call("POST", "/v1/push/registrations");
    const std::string token = jsonString(device.json(), "token");
    ASSERT_EQ(alice->call("POST", "/v1/push/devices", R"({"token":")" + token + R"(","user":"alice","type":"Android"})")
                  .status,
              200);
    ASSERT_EQ(bob->call("POST", "/v1/push/messages", R"({"user":"alice","payload":{"alert":"your turn"}})").status,
              200);

    EXPECT_EQ(bob->call("DELETE", "/v1/push/devices/" + token).status, 403) << "only its own account unlinks it";
    EXPECT_EQ(alice->call("DELETE", "/v1/push/devices/" + std::string(64, 'e')).status, 404);
    Reply unlinked = alice->call("DELETE", "/v1/push/devices/" + token);
    EXPECT_EQ(unlinked.status, 200) << unlinked.body;
    EXPECT_EQ(alice->call("DELETE", "/v1/push/devices/" + token).status, 200) << "a second unlink changes nothing";

    // The next person on the device reads nothing of alice's, and new messages to alice do not come.
    ASSERT_EQ(bob->call("POST", "/v1/push/messages", R"({"user":"alice","payload":{"alert":"again"}})").status, 200);
    Reply fetched = client()->call("GET", "/v1/push/devices/" + token + "/messages");
    ASSERT_EQ(fetched.status, 200);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(fetched.json(), "messages")), 0) << fetched.body;
    // The device can be registered again, for bob this time.
    EXPECT_EQ(
        bob->call("POST", "/v1/push/devices", R"({"token":")" + token + R"(","user":"bob","type":"Android"})").status,
        200);
}

INSTANTIATE_TEST_SUITE_P(Engines, FacebookSessions, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
