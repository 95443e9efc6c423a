// What the service reads the way the game does: account names told apart without regard to letter case
// (a look-alike answers 400 "name taken" or 422 with the rule it breaks), NUL characters refused
// wherever cJSON would cut a string at them, and match documents without duplicate member names.
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Input = Service;

// Ends in a slash because the tests append the collection name directly, as in kDb +
// "games_alice".
const std::string kDb = "/v1/db/VUZORU/";

std::string signUp(const std::string& nameJson, const std::string& passwordJson = R"("secret-pw")") {
    return R"({"name":)" + nameJson + R"(,"password":)" + passwordJson + R"(,"email":"e@x.test"})";
}

TEST_P(Input, NamesAreUniqueWithoutRegardToCaseAndRefuseLookAlikes) {
    ASSERT_EQ(client()->createUser("alice").status, 200);
    struct Case {
        const char* name;
        long status;
    };
    // These run in order against the "alice" registered above, so "Alice" collides with it and
    // gets 400, while "alice " breaks a rule of its own and gets 422. The bytes c2 a0 are a UTF-8
    // no-break space, and "Zo\xc3\xab" shows that other non-ASCII letters are accepted.
    for (const Case& c :
         {Case{"Alice", 400}, Case{"ALICE", 400}, Case{"alice ", 422}, Case{" alice", 422}, Case{"none", 422},
          Case{"None", 422}, Case{"a\xc2\xa0", 422}, Case{"alice2", 200}, Case{"Zo\xc3\xab", 200}}) {
        Reply r = client()->createUser(c.name);
        EXPECT_EQ(r.status, c.status) << "\"" << c.name << "\": " << r.body;
        if (c.status == 400) {
            EXPECT_EQ(jsonString(r.json(), "error"), "name taken") << c.name;
        } else if (c.status == 422) {
            EXPECT_NE(jsonString(r.json(), "error").find("name"), std::string::npos) << r.body;
        }
    }
    // Signing in still takes the name as it was registered.
    EXPECT_EQ(client()->call("POST", "/v1/sessions", R"({"name":"alice","password":"secret-pw"})").status, 200);
}

TEST_P(Input, NulCharactersAreRefusedInEveryBody) {
    auto alice = player("alice");
    ASSERT_EQ(client()->createUser("nu").status, 200);
    ASSERT_EQ(client()->createUser("pw-owner", "pw").status, 200);
    struct Case {
        const char* what;
        // Borrowed from the unique owner above, which has to outlive the table.
        TestClient* caller;
        std::string method, target, body;
    };
    // The raw NUL case passes its length, 34 bytes, because a string built from the bare literal
    // would end at the NUL.
    const Case cases[] = {
        {"an escaped NUL in a new name", alice.get(), "POST", "/v1/users", signUp(R"("nu\u0000ll")")},
        {"an escaped NUL in a password", alice.get(), "POST", "/v1/sessions",
         R"({"name":"pw-owner","password":"pw\u0000AAAA"})"},
        {"a raw NUL inside a document string", alice.get(), "POST", kDb + "games_alice",
         std::string("{\"game_user\":\"alice\",\"note\":\"a\0b\"}", 34)},
        {"an escaped NUL in a document", alice.get(), "POST", kDb + "games_alice",
         R"({"game_user":"alice","note":"a\u0000b"})"},
        {"an escaped NUL in a push payload", alice.get(), "POST", "/v1/push/messages",
         R"({"user":"nu","payload":{"alert":"x\u0000y"}})"},
    };
    for (const Case& c : cases) {
        Reply r = c.caller->call(c.method, c.target, c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body;
        // The status alone proves too little: a name cut to "nu" would also get 400, but as "name
        // taken".
        EXPECT_NE(jsonString(r.json(), "error").find("NUL"), std::string::npos) << c.what << ": " << r.body;
    }
    // Has to come before the insert below, which creates the first document in this collection.
    EXPECT_EQ(alice->call("GET", kDb + "games_alice").status, 404) << "nothing was stored";
    // A backslash before "u0000" is an escaped backslash, not a NUL.
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", R"({"game_user":"alice","note":"a\\u0000b"})").status, 200);
}

TEST_P(Input, MatchDocumentsWithDuplicateMemberNamesAreRefused) {
    auto alice = player("alice");
    player("bob");
    // The two game_id values differ, 7 and then "M1", so a reader taking the first and one taking
    // the last would see different matches.
    std::string twice = R"({"game_id":7,"game_user":"alice","game_opp":"bob","game_id":"M1"})";
    Reply r = alice->call("POST", kDb + "games_alice", twice);
    EXPECT_EQ(r.status, 422) << r.body;
    // Here the repeated name sits inside the member "s", so checking only the top level would miss
    // it.
    std::string nested = R"({"game_id":"M2","game_user":"alice","game_opp":"bob","s":{"a":"1","a":"2"}})";
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", nested).status, 422);
    // Stored first so that the PUT below finds a match and its 422 comes from the repeated
    // game_state.
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", matchDoc("M3", "alice", "bob")).status, 200);
    std::string update = R"({"game_id":"M3","game_user":"alice","game_opp":"bob","game_state":"a","game_state":"b"})";
    EXPECT_EQ(alice->call("PUT", kDb + "games_alice/find?key=game_id&value=M3", update).status, 422);
    EXPECT_EQ(alice->call("GET", kDb + "games_alice").status, 200);
    EXPECT_EQ(documentIds(alice->call("GET", kDb + "games_alice")).size(), 1u) << "only the sound match was stored";
}

INSTANTIATE_TEST_SUITE_P(Engines, Input, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
