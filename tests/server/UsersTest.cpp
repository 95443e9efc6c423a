// Accounts and sessions over HTTP: the statuses the game's callers rely on, the session token, and what
// a look-up may reveal.
#include <set>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Users = Service;

// Name and password are pasted in without JSON escaping, so callers must pass text free of quotes,
// backslashes and control characters.
std::string credentials(const std::string& name, const std::string& password) {
    return R"({"name":")" + name + R"(","password":")" + password + R"("})";
}

TEST_P(Users, CreateSignInAndSignOut) {
    auto alice = client();
    Reply created = alice->createUser("alice", "pw-1", "alice@players.test");
    ASSERT_EQ(created.status, 200) << created.body;
    const cJSON* users = cJSON_GetObjectItemCaseSensitive(created.json(), "users");
    EXPECT_EQ(jsonString(cJSON_GetArrayItem(users, 0), "name"), "alice");
    EXPECT_EQ(jsonString(cJSON_GetArrayItem(users, 0), "email"), "alice@players.test");
    EXPECT_EQ(alice->token.size(), 64u);  // 32 random bytes

    auto other = client();
    EXPECT_EQ(other->createUser("alice").status, 400) << "a taken name";

    // A wrong password and an unknown name share status 404, so the status doesn't tell which of
    // the two was wrong. "Alice" fails as well: names are matched with their case.
    struct Case {
        const char* name;
        const char* password;
        long status;
    } cases[] = {{"alice", "pw-1", 200}, {"alice", "wrong", 404}, {"nobody", "pw-1", 404}, {"Alice", "pw-1", 404}};
    for (const Case& c : cases) {
        Reply r = other->call("POST", "/v1/sessions", credentials(c.name, c.password));
        EXPECT_EQ(r.status, c.status) << c.name << "/" << c.password << ": " << r.body;
    }

    // Each sign-in has its own token; signing out revokes only the one used.
    auto second = client();
    // The token is copied into the client by hand, so that the calls after it run in this new
    // session and not in the one alice got when the account was created.
    Reply signIn = second->call("POST", "/v1/sessions", credentials("alice", "pw-1"));
    second->token = jsonString(signIn.json(), "token");
    EXPECT_NE(second->token, alice->token);
    EXPECT_EQ(second->call("DELETE", "/v1/sessions").status, 200);
    EXPECT_EQ(second->call("GET", "/v1/users/alice").status, 401);
    EXPECT_EQ(alice->call("GET", "/v1/users/alice").status, 200);
}

TEST_P(Users, CallsWithoutAValidSessionAre401) {
    auto c = client();
    // The same client is used throughout with its token swapped, and the message stays the same
    // whatever is wrong with the token.
    for (const char* token : {"", "not-a-token", "0000000000000000000000000000000000000000000000000000000000000000"}) {
        c->token = token;
        Reply r = c->call("GET", "/v1/users");
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(jsonString(r.json(), "error"), "not signed in");
    }
}

TEST_P(Users, GetUserShowsTheEmailOnlyToItsOwner) {
    auto alice = player("alice");
    auto bob = player("bob");
    Reply own = alice->call("GET", "/v1/users/alice");
    ASSERT_EQ(own.status, 200);
    // player() passes only a name, so the address expected here is the one createUser fills in by
    // default.
    EXPECT_EQ(jsonString(cJSON_GetArrayItem(cJSON_GetObjectItem(own.json(), "users"), 0), "email"),
              "alice@players.test");
    Reply other = bob->call("GET", "/v1/users/alice");
    ASSERT_EQ(other.status, 200);
    // Searching the whole body for "@" is stricter than checking the email member, as an address
    // under any other name would fail too.
    EXPECT_EQ(other.body.find("@"), std::string::npos) << other.body;
    EXPECT_EQ(bob->call("GET", "/v1/users/carol").status, 404);
}

TEST_P(Users, GetAllUsersAnswersASampleOfAtMost100NamesWithoutEmails) {
    auto me = player("me");
    // Each account is created through a fresh client. With "me" that makes 111 names, 11 more than
    // one reply may list.
    for (int i = 0; i < 110; ++i) ASSERT_EQ(client()->createUser("p" + std::to_string(i)).status, 200);
    // The set collects names over all five replies. If every reply held the same 100 names it
    // would stay at 100, so passing 100 needs at least two replies that differ.
    std::set<std::string> seen;
    for (int round = 0; round < 5; ++round) {
        Reply r = me->call("GET", "/v1/users");
        ASSERT_EQ(r.status, 200);
        const cJSON* users = cJSON_GetObjectItemCaseSensitive(r.json(), "users");
        EXPECT_EQ(cJSON_GetArraySize(users), 100);
        for (const cJSON* u = users->child; u; u = u->next) {
            // The member has to be absent, not merely empty.
            EXPECT_EQ(cJSON_GetObjectItem(u, "email"), nullptr);
            seen.insert(jsonString(u, "name"));
        }
    }
    // Random windows over 111 names: five of them together show more than any one.
    EXPECT_GT(seen.size(), 100u);
}

TEST_P(Users, NamesThatLookLikeSqlOrPathsAreStoredLiterally) {
    for (std::string name : {std::string("x'); DROP TABLE users;--"), std::string("../../etc/passwd"),
                             std::string("\xc3\xa9l\xc3\xa8ve \"q\" %s"), std::string("a/b?c=d&e")}) {
        auto c = client();
        Reply r = c->createUser(name);
        ASSERT_EQ(r.status, 200) << name << ": " << r.body;
        // Escaping keeps the /, ? and & of these names inside one path segment; unescaped, they
        // would split the path or start a query.
        Reply got = c->call("GET", "/v1/users/" + TestClient::escape(name));
        ASSERT_EQ(got.status, 200) << name;
        EXPECT_EQ(jsonString(cJSON_GetArrayItem(cJSON_GetObjectItem(got.json(), "users"), 0), "name"), name);
    }
    // Creating the first name again must be refused as taken, which needs both the table and the
    // row to have survived.
    EXPECT_EQ(client()->createUser("x'); DROP TABLE users;--").status, 400) << "the table is still there";
}

// Invalid fields answer 422 with a message naming the field, so the game never reads them as a taken
// name (400); a body that is no JSON object stays 400.
TEST_P(Users, InvalidAccountInputIs422) {
    // No session is needed here, because creating an account and signing in are the calls made
    // before one exists.
    auto c = client();
    std::string longName(65, 'n');
    struct Case {
        std::string target, body;
        long status;
    };
    for (const Case& k : {Case{"/v1/users", R"({"name":"","password":"p","email":"e"})", 422},
                          Case{"/v1/users", R"({"name":")" + longName + R"(","password":"p"})", 422},
                          Case{"/v1/users", R"({"name":"tab\there","password":"p"})", 422},
                          Case{"/v1/users", R"({"name":"x","password":""})", 422},
                          Case{"/v1/users", R"({"name":7,"password":"p"})", 422},
                          Case{"/v1/users", R"({"name":"x","password":"p","email":"a\u0007b"})", 422},
                          Case{"/v1/sessions", R"({"name":"x"})", 422}, Case{"/v1/users", R"(["name"])", 400}}) {
        Reply r = c->call("POST", k.target, k.body);
        EXPECT_EQ(r.status, k.status) << k.body;
        EXPECT_FALSE(jsonString(r.json(), "error").empty()) << r.body;
    }
}

// Runs the account tests on both engines, with the engine name as the suffix of each test.
INSTANTIATE_TEST_SUITE_P(Engines, Users, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
