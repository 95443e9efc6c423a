// Documents over HTTP: statuses, one record per match held by both players' collections, revisions,
// who may read and write, and literal storage of odd input.
#include <atomic>
#include <thread>

#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Storage = Service;

// The database part of the path, shared by nearly every request in these tests; the collection
// name follows directly after the slash.
const std::string kDb = "/v1/db/VUZORU/";

// Key and value are escaped because they go into a query string, where a raw & or % would change
// what is looked up. The collection is inserted as it stands, so callers pass plain names.
std::string findTarget(const std::string& collection, const std::string& key, const std::string& value) {
    return kDb + collection + "/find?key=" + TestClient::escape(key) + "&value=" + TestClient::escape(value);
}

TEST_P(Storage, OperationStatuses) {
    auto alice = player("alice");
    player("bob");
    EXPECT_EQ(alice->call("GET", kDb + "games_alice").status, 404) << "empty collection";
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "game_id", "NOPE")).status, 404);
    // An update that finds nothing answers 404 and does not insert. The listing further down
    // confirms it, as it holds the posted document alone.
    EXPECT_EQ(alice->call("PUT", findTarget("games_alice", "game_id", "NOPE"), matchDoc("NOPE", "alice", "bob")).status,
              404);

    std::string doc = matchDoc("AAAAAAAAAA", "alice", "bob");
    Reply inserted = alice->call("POST", kDb + "games_alice", doc);
    ASSERT_EQ(inserted.status, 200) << inserted.body;
    EXPECT_EQ(jsonString(inserted.json(), "collection"), "games_alice");
    std::string id = jsonString(inserted.json(), "id");
    EXPECT_FALSE(id.empty());

    Reply all = alice->call("GET", kDb + "games_alice");
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(documentTexts(all), std::vector<std::string>{doc}) << "the text exactly as stored, nothing added";
    EXPECT_EQ(documentIds(all), std::vector<std::string>{id});

    Reply found = alice->call("GET", findTarget("games_alice", "game_user", "alice"));
    ASSERT_EQ(found.status, 200);
    EXPECT_EQ(documentIds(found), std::vector<std::string>{id}) << "any top-level member is a key";
    // Bob is in this document, but as game_opp. The value is compared with the named member only,
    // so looking for him under game_user finds nothing.
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "game_user", "bob")).status, 404);
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "no_such_member", "alice")).status, 404);

    // The first delete removes the document and the second has nothing left to remove. The
    // collection then answers 404, just as it did before anything was inserted.
    EXPECT_EQ(alice->call("DELETE", kDb + "games_alice/docs/" + id).status, 200);
    EXPECT_EQ(alice->call("DELETE", kDb + "games_alice/docs/" + id).status, 404);
    EXPECT_EQ(alice->call("GET", kDb + "games_alice").status, 404);
}

TEST_P(Storage, AMatchIsOneRecordHeldByBothCollections) {
    auto alice = player("alice");
    auto bob = player("bob");
    std::string doc = matchDoc("MATCHONEAA", "alice", "bob");
    Reply mine = alice->call("POST", kDb + "games_alice", doc);
    // Alice may post into Bob's collection because the match names them both. The game_id is
    // already stored, so this links the existing record to a second collection and returns the
    // same id instead of making a copy.
    Reply theirs = alice->call("POST", kDb + "games_bob", doc);
    ASSERT_EQ(mine.status, 200);
    ASSERT_EQ(theirs.status, 200) << theirs.body;
    EXPECT_EQ(jsonString(mine.json(), "id"), jsonString(theirs.json(), "id"));

    // Bob's move (he resigns) written through his own collection: Alice's copy shows it too.
    std::string turn = withMembers(doc, {{"game_state", "end"}, {"game_next_move", "over"}, {"game_winner", "alice"}});
    Reply seen = bob->call("GET", findTarget("games_bob", "game_id", "MATCHONEAA"));
    ASSERT_EQ(seen.status, 200);
    long revision = documentRevision(seen, 0);
    // The revision Bob read goes back as a condition on the write. The same header is reused
    // below, when it has become stale.
    std::string ifMatch = "If-Match: " + std::to_string(revision);
    Reply updated = bob->call("PUT", findTarget("games_bob", "game_id", "MATCHONEAA"), turn, {}, {ifMatch});
    ASSERT_EQ(updated.status, 200) << updated.body;
    Reply aliceView = alice->call("GET", findTarget("games_alice", "game_id", "MATCHONEAA"));
    EXPECT_EQ(documentTexts(aliceView), std::vector<std::string>{turn});
    // One accepted change raises the revision by exactly one, and it is seen through Alice's
    // collection although Bob wrote through his. If he read revision 1, she now reads 2.
    EXPECT_EQ(documentRevision(aliceView, 0), revision + 1);

    // The second write of the same text, into the other copy, changes nothing, even with the revision
    // of the first read.
    Reply second = bob->call("PUT", findTarget("games_alice", "game_id", "MATCHONEAA"), turn, {}, {ifMatch});
    // Here If-Match names 1 while the record is at 2, yet the answer is 200 because the text
    // equals what is stored. A client that writes both copies in turn therefore doesn't fail on
    // its second write, and the revision stays at 2.
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(documentRevision(alice->call("GET", kDb + "games_alice"), 0), revision + 1);
    // A different text from that stale read would lose Bob's turn: refused.
    std::string lost = matchDoc("MATCHONEAA", "alice", "bob", "end", "over");
    // This text also says "end" and "over", but its game_winner is "none" where Bob's turn has
    // "alice". That one difference makes it a real change from a stale revision, so it gets 409
    // and Bob's text stays.
    EXPECT_EQ(alice->call("PUT", findTarget("games_alice", "game_id", "MATCHONEAA"), lost, {}, {ifMatch}).status, 409);
    EXPECT_EQ(documentTexts(bob->call("GET", kDb + "games_bob")), std::vector<std::string>{turn});

    // Deleting removes it from the named collection only.
    std::string id = jsonString(mine.json(), "id");
    // Alice can delete from Bob's collection as a player of the match. His listing turns to 404
    // while hers still finds the record.
    EXPECT_EQ(alice->call("DELETE", kDb + "games_bob/docs/" + id).status, 200);
    EXPECT_EQ(bob->call("GET", kDb + "games_bob").status, 404);
    EXPECT_EQ(alice->call("GET", kDb + "games_alice").status, 200);
}

TEST_P(Storage, UpdatesReplaceEveryMatchAndKeepInsertionOrder) {
    auto alice = player("alice");
    player("bob");
    player("carol");
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", matchDoc("FIRSTAAAAA", "alice", "bob")).status, 200);
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", matchDoc("SECONDAAAA", "alice", "carol")).status, 200);
    // A document without the match members is accepted in the caller's own collection and listed
    // after the two matches.
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", R"({"note":"plain","n":1})").status, 200);
    Reply all = alice->call("GET", kDb + "games_alice");
    ASSERT_EQ(documentIds(all).size(), 3u);
    EXPECT_NE(documentTexts(all)[0].find("FIRSTAAAAA"), std::string::npos);
    EXPECT_NE(documentTexts(all)[1].find("SECONDAAAA"), std::string::npos);
    // Numbers are not strings: a find matches string members only.
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "n", "1")).status, 404);
    // Once the update is stored, the old value no longer finds the document and the new one does,
    // so look-ups follow the current text.
    Reply plain = alice->call("PUT", findTarget("games_alice", "note", "plain"), R"({"note":"changed"})");
    ASSERT_EQ(plain.status, 200) << plain.body;
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "note", "plain")).status, 404);
    EXPECT_EQ(alice->call("GET", findTarget("games_alice", "note", "changed")).status, 200);
}

TEST_P(Storage, OnlyThePlayersOfAMatchMayTouchIt) {
    auto alice = player("alice");
    auto bob = player("bob");
    auto mallory = player("mallory");
    std::string doc = matchDoc("SHAREDAAAA", "alice", "bob");
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", doc).status, 200);
    ASSERT_EQ(alice->call("POST", kDb + "games_bob", doc).status, 200);
    std::string id = documentIds(alice->call("GET", kDb + "games_alice"))[0];

    // The status tells the reason: 403 when the caller may not act there, 409 when a match id
    // already belongs to other players, 400 when a player tries to change who is playing. One body
    // naming alice and mallory is sent twice: Mallory gets 403, since she is judged by the stored
    // match and not by the one she sends, and Alice gets 400. Bob may write to Alice's copy but
    // not list her collection. The `who` pointers borrow from the unique_ptrs above, which must
    // outlive the table.
    struct Case {
        const char* what;
        TestClient* who;
        std::string method, target, body;
        long status;
    } cases[] = {
        {"read another's collection", mallory.get(), "GET", kDb + "games_alice", "", 403},
        {"find in another's collection", mallory.get(), "GET", findTarget("games_alice", "game_id", "SHAREDAAAA"), "",
         403},
        {"bob reads alice's copy", bob.get(), "GET", kDb + "games_alice", "", 403},
        {"insert a match not naming the caller", mallory.get(), "POST", kDb + "games_alice",
         matchDoc("OTHERAAAAA", "alice", "bob"), 403},
        {"insert a plain document for another", mallory.get(), "POST", kDb + "games_alice", R"({"x":"y"})", 403},
        {"insert a match not naming the owner", alice.get(), "POST", kDb + "games_alice",
         matchDoc("NOTMINEAAA", "bob", "mallory"), 403},
        {"update a match one is not in", mallory.get(), "PUT", findTarget("games_alice", "game_id", "SHAREDAAAA"),
         matchDoc("SHAREDAAAA", "alice", "mallory"), 403},
        {"delete a match one is not in", mallory.get(), "DELETE", kDb + "games_alice/docs/" + id, "", 403},
        {"reuse a match id with other players", mallory.get(), "POST", kDb + "games_mallory",
         matchDoc("SHAREDAAAA", "mallory", "alice"), 409},
        {"change the players of a match", alice.get(), "PUT", findTarget("games_alice", "game_id", "SHAREDAAAA"),
         matchDoc("SHAREDAAAA", "alice", "mallory"), 400},
        {"a collection that is nobody's", alice.get(), "POST", kDb + "scores", R"({"x":"y"})", 403},
        {"read a collection that is nobody's", alice.get(), "GET", kDb + "users", "", 403},
    };
    for (const Case& c : cases) {
        Reply r = c.who->call(c.method, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_FALSE(jsonString(r.json(), "error").empty()) << c.what;
    }
    // Nothing of that changed the match.
    EXPECT_EQ(documentTexts(alice->call("GET", kDb + "games_alice")), std::vector<std::string>{doc});
    // Comparing whole lists also shows that none of the refused inserts left an extra document
    // behind.
    EXPECT_EQ(documentTexts(bob->call("GET", kDb + "games_bob")), std::vector<std::string>{doc});
}

TEST_P(Storage, OddInputIsStoredAndAnsweredLiterally) {
    auto alice = player("alice");
    const std::string values[] = {"' OR '1'='1", "x\"); DELETE FROM records;--", "../../../etc/passwd",
                                  "%00%2e%2e",   "\xe2\x9c\x93 \\u0041",         "$1 $2 ?1"};
    for (const std::string& v : values) {
        // Building the body with cJSON escapes quotes and backslashes, so the JSON is valid and
        // only the value is odd.
        cJSON* d = cJSON_CreateObject();
        cJSON_AddStringToObject(d, "k", v.c_str());
        char* text = cJSON_PrintUnformatted(d);
        std::string doc = text;
        cJSON_free(text);
        cJSON_Delete(d);
        ASSERT_EQ(alice->call("POST", kDb + "games_alice", doc).status, 200) << v;
        // The value now travels in the URL as well and has to be decoded exactly once. A second
        // decoding would turn %2e%2e into two dots and the find would miss.
        Reply found = alice->call("GET", findTarget("games_alice", "k", v));
        ASSERT_EQ(found.status, 200) << v;
        EXPECT_EQ(documentTexts(found), std::vector<std::string>{doc}) << v;
    }
    // All six documents are still there, although one of the values spells out a DELETE.
    EXPECT_EQ(documentIds(alice->call("GET", kDb + "games_alice")).size(), std::size(values));
    // A database name that looks like a path is only a name.
    Reply odd = alice->call("POST", "/v1/db/" + TestClient::escape("../x") + "/games_alice", R"({"a":"b"})");
    // The collection is still the caller's own, so the database name is the only unusual part of
    // the request.
    EXPECT_EQ(odd.status, 200) << odd.body;
}

TEST_P(Storage, BodiesAreBounded) {
    auto alice = player("alice");
    // The body is 300 * 1024 + 8 = 307,208 bytes long.
    std::string big = R"({"k":")" + std::string(300 * 1024, 'x') + R"("})";
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", big).status, 413);
    // 33 arrays inside the object make 34 levels and are refused; the 31 arrays below make 32
    // levels and are accepted.
    std::string deep = std::string(33, '[') + std::string(33, ']');
    std::string deepDoc = R"({"k":)" + deep + "}";
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", deepDoc).status, 400);
    std::string okDepth = R"({"k":)" + std::string(31, '[') + std::string(31, ']') + "}";
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", okDepth).status, 200);
    std::string many = "{";
    // Members m0 to m1000, all with different names. The text is only about 12 KB, so it is
    // refused for the number of members and not for its size.
    for (int i = 0; i < 1001; ++i) many += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":\"v\"";
    many += "}";
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", many).status, 400);
    // In order: a byte that is not valid UTF-8, an object cut short, an array where an object is
    // required, and text after a complete object.
    for (const std::string& bad :
         {std::string("{\"k\":\"\xff\"}"), std::string("{\"k\":"), std::string("[1,2]"), std::string("{} trailing")}) {
        Reply r = alice->call("POST", kDb + "games_alice", bad);
        EXPECT_EQ(r.status, 400) << bad;
        // The error must not pass on a database message to the caller.
        EXPECT_EQ(r.body.find("SQL"), std::string::npos);
    }
    // A collection that belongs to nobody answers 403 elsewhere, so the 400 shows that the length
    // of the name is checked before its owner.
    EXPECT_EQ(alice->call("POST", kDb + std::string(129, 'c'), R"({"a":"b"})").status, 400);
    EXPECT_EQ(alice->call("GET", kDb + "games_alice", "", {}, {"X-Padding: " + std::string(100 * 1024, 'h')}).status,
              431)
        << "headers are bounded too";
    // No stored document has "k" equal to "v", so the header is rejected before the look-up could
    // answer 404.
    EXPECT_EQ(alice->call("PUT", findTarget("games_alice", "k", "v"), R"({"k":"v"})", {}, {"If-Match: soon"}).status,
              400);
}

TEST_P(Storage, ConcurrentTurnsFromOneReadLoseNothing) {
    auto alice = player("alice");
    auto bob = player("bob");
    ASSERT_EQ(alice->call("POST", kDb + "games_alice", matchDoc("RACEAAAAAA", "alice", "bob")).status, 200);
    ASSERT_EQ(alice->call("POST", kDb + "games_bob", matchDoc("RACEAAAAAA", "alice", "bob")).status, 200);
    // Four writers, two a player, each reading and then writing its own round with the revision it read,
    // through either collection: every change that is acknowledged was made on top of the one before.
    std::atomic<int> changed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // `w` is captured by value because the loop changes it. Everything else is captured by
        // reference and stays alive until the joins below.
        writers.emplace_back([&, w] {
            // Each thread has a client of its own, since a client keeps its token and last nonce
            // as state. Only the session tokens are shared: writers 0 and 2 act as alice, 1 and 3
            // as bob.
            TestClient c(m_server.baseUrl());
            c.token = w % 2 ? bob->token : alice->token;
            std::string collection = w % 2 ? "games_bob" : "games_alice";
            const std::string me = w % 2 ? "bob" : "alice";
            for (int i = 0; i < 20; ++i) {
                Reply seen = c.call("GET", findTarget(collection, "game_id", "RACEAAAAAA"));
                std::vector<std::string> texts = documentTexts(seen);
                // A fatal assertion in the lambda leaves only this thread's function; it also
                // guards texts[0].
                ASSERT_EQ(texts.size(), 1u);
                // A legal move from what was read: a round of the writer's own, when it is its turn.
                cJSON* doc = MatchDocument::parse(texts[0]);
                PlayedRound round;
                // Every attempt has its own time, for example 205 for w = 2 and i = 5. This
                // matters because an identical text is answered 200 without a new revision, which
                // would put `changed` ahead of the record's revision.
                round.totalTime = float(w * 100 + i);
                round.detail = "0;0;0;0;0;0";
                MatchWrite write;
                bool myTurn = MatchTurn::submitRound(doc, me, round, write);
                // The result is in `write`, so the tree can be freed here, before the `continue`
                // that would otherwise leak it.
                cJSON_Delete(doc);
                // A turn that isn't the writer's uses up one of its 20 attempts, so the number of
                // writes varies from run to run.
                if (!myTurn) continue;
                const std::string& text = write.json;
                long read = documentRevision(seen, 0);
                // If another writer got in after the read, the revision no longer fits and the
                // answer is 409. The round is then dropped, and the next attempt starts from a
                // fresh read.
                Reply r = c.call("PUT", findTarget(collection, "game_id", "RACEAAAAAA"), text, {},
                                 {"If-Match: " + std::to_string(read)});
                if (r.status == 200) {
                    ++changed;
                    const cJSON* updated = cJSON_GetArrayItem(cJSON_GetObjectItem(r.json(), "updated"), 0);
                    EXPECT_EQ(static_cast<long>(cJSON_GetObjectItem(updated, "revision")->valuedouble), read + 1)
                        << "written on top of a change it never read";
                } else {
                    EXPECT_EQ(r.status, 409) << r.body;
                }
            }
        });
    }
    // The joins must come before `changed` is read and before the captured locals go out of scope.
    for (auto& t : writers) t.join();
    EXPECT_GE(changed.load(), 1);
    // The record starts at revision 1, and each acknowledged change adds one: 7 successes must
    // leave it at 8. A lower revision would mean that an acknowledged write was lost.
    EXPECT_EQ(documentRevision(alice->call("GET", kDb + "games_alice"), 0), 1 + changed.load());
}

// Each test runs once per engine with the same expectations, so the two may not differ in any
// status or text checked here.
INSTANTIATE_TEST_SUITE_P(Engines, Storage, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
