// Every client operation end to end against the real service: the build's torvalo-server on an
// ephemeral loopback port, the client driven by the headless runtime's frame loop. Each test starts
// a service of its own (fresh database, fresh sign-in rate limits).
#include <cJSON.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CloudTestSupport.h"
#include "ServiceProcess.h"
#include "cloud/CloudAPI.h"
#include "cloud/CloudResponseParser.h"
#include "cloud/CloudSession.h"
#include "cloud/PushNotificationService.h"
#include "cloud/ScoreBoardService.h"
#include "cloud/StorageService.h"
#include "cloud/UserService.h"
#include "online/MatchDocument.h"
#include "online/genRandomID.h"

using namespace tvo::cloud;
using cloudtest::ClientRuntime;
using cloudtest::Probe;

namespace {

// The same name is written out in the path of bob's raw PUT request below, so the two have to
// change together.
const char* kDb = "VUZORU";

// Another device speaking to the service directly, outside the game's queue (blocking libcurl).
struct RawAnswer {
    // Stays 0 when the transfer itself fails, because it is filled in only after CURLE_OK; a check
    // against 200 then fails as it should.
    long status = 0;
    std::string body;
};

// Sends one request and returns when the answer is complete. The address and the signing headers
// come from CloudAPI, as for the game, but the session is the caller's: the token is a parameter
// and the client's own CloudSession is left alone. That lets a test act as a second player while
// the first stays signed in.
RawAnswer rawRequest(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& token, const std::vector<std::string>& extra = {}) {
    RawAnswer answer;
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    // The headers are made from the method, path and body, so the same three values have to be
    // sent below, including any query in the path. curl_slist_append copies the text and returns
    // the head of the list, which is why the result is assigned back and temporary strings will
    // do.
    for (const std::string& h : CloudAPI::signedHeaders(method, path, body, false))
        headers = curl_slist_append(headers, h.c_str());
    // An empty token means no Authorization header at all, as for signing in or for a device
    // fetching its messages.
    if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    for (const std::string& h : extra) headers = curl_slist_append(headers, h.c_str());
    const std::string url = CloudAPI::urlFor(path);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // POSTFIELDS would give a GET a body too, so it is set only for the other methods;
    // CUSTOMREQUEST then replaces just the method word, which turns the POST into a PUT where
    // needed. libcurl does not copy the body, so it has to live until the transfer ends. The
    // explicit size sends it by length and not up to the first zero byte.
    if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Twenty seconds for the whole transfer, so a service that never answers fails the test
    // instead of hanging it.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 20L);
    // curl_easy_setopt takes variable arguments, so the unary plus is needed to pass a plain
    // function pointer and not a closure object. The body can arrive in several pieces, hence the
    // append; returning any number other than the bytes received would abort the transfer.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status);
    // libcurl keeps only a pointer to the header list, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return answer;
}

// Gives an empty string for broken JSON, a missing member and a member that is not a string alike,
// since the cJSON calls used here accept null. The value is copied before the tree that owns it is
// deleted.
std::string memberOf(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string value = cJSON_IsString(item) ? item->valuestring : "";
    cJSON_Delete(root);
    return value;
}

// The document text with some members changed, as a turn writes it.
std::string edited(const std::string& json, const std::map<std::string, std::string>& changes) {
    // The parsed tree belongs to this function and is deleted once its text is printed. Members
    // not named in the changes keep their values, which matters because an update sends the whole
    // document.
    cJSON* doc = MatchDocument::parse(json);
    for (const auto& [key, value] : changes) MatchDocument::setString(doc, key.c_str(), value);
    std::string text = MatchDocument::print(doc);
    cJSON_Delete(doc);
    return text;
}

// Turns the callback style of the cloud services into calls that return their answer: each helper
// issues one operation and lets the client run until it completes. Tests that need several
// operations waiting at once call the services directly and then use client->drain().
class CloudServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When an assertion fails here, gtest skips the test body but still calls TearDown, with
        // service or client possibly null.
        ASSERT_TRUE(ServiceProcess::available()) << "no " << ServiceProcess::binary();
        service = std::make_unique<ServiceProcess>();
        ASSERT_FALSE(service->url().empty()) << "the service did not come up:\n" << service->log();
        client = std::make_unique<ClientRuntime>(service->url());
    }
    void TearDown() override {
        // The client goes first, while the service it talks to is still there. The log has to be
        // read before the service object is destroyed, and is printed only when the test failed.
        client.reset();
        if (service && HasFailure()) std::cerr << "service log:\n" << service->log() << "\n";
        service.reset();
    }

    // The issue function gets a completion to hand on to a service call; the answer that reaches
    // this completion is what run returns.
    CloudResponse run(const std::function<void(Completion)>& issue) { return client->run(issue); }
    // Creating an account also signs it in, so the user created last is the one that later calls
    // act for. The order of createUser calls in the tests therefore matters.
    CloudResponse createUser(const std::string& name, const std::string& password = "pw-1234") {
        return run([&](Completion done) {
            UserService::getInstance()->CreateUser(name, password, name + "@players.test", nullptr, done);
        });
    }
    CloudResponse signIn(const std::string& name, const std::string& password = "pw-1234") {
        return run([&](Completion done) { UserService::getInstance()->Authenticate(name, password, nullptr, done); });
    }
    CloudResponse insert(const std::string& collection, const std::string& json) {
        return run([&](Completion done) {
            StorageService::getInstance()->InsertJsonDocument(kDb, collection, json, nullptr, done);
        });
    }
    CloudResponse findAll(const std::string& collection) {
        return run(
            [&](Completion done) { StorageService::getInstance()->FindAllDocuments(kDb, collection, nullptr, done); });
    }
    // Looks for the game_id member inside the stored text. That is not the docId the service hands
    // out, which is what deleting by id uses.
    CloudResponse findMatch(const std::string& collection, const std::string& gameId) {
        return run([&](Completion done) {
            StorageService::getInstance()->FindDocumentByKeyValue(kDb, collection, "game_id", gameId, nullptr, done);
        });
    }
    // Replaces the whole document text, so json should be an edited copy of the latest read; a
    // text based on an older read is answered with 409.
    CloudResponse update(const std::string& collection, const std::string& gameId, const std::string& json) {
        return run([&](Completion done) {
            StorageService::getInstance()->UpdateDocumentByKeyValue(kDb, collection, "game_id", gameId, json, nullptr,
                                                                    done);
        });
    }
    // A new match of ann against bob in both collections, written by ann (signed in); its id.
    std::string newMatch(std::string* text = nullptr, std::string* docId = nullptr) {
        // Uses EXPECT and not ASSERT below, because gtest's ASSERT macros return without a value
        // and so do not compile in a function that returns a string.
        const std::string gameId = genRandomID();
        const std::string json = MatchDocument::create(gameId, "ann", "bob", 2, 1);
        CloudResponse own = insert("games_ann", json);
        CloudResponse opp = insert("games_bob", json);
        EXPECT_EQ(own.statusCode, 200) << own.body;
        EXPECT_EQ(opp.statusCode, 200) << opp.body;
        if (text) *text = json;
        if (docId) *docId = own.docId;
        return gameId;
    }

    // Members are destroyed in reverse order, so the client goes before the service even without
    // TearDown.
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<ClientRuntime> client;
};

}  // namespace

TEST_F(CloudServiceTest, AccountsSignInAndOut) {
    CloudResponse anonymous = run([](Completion done) { UserService::getInstance()->GetAllUsers(nullptr, done); });
    EXPECT_EQ(anonymous.statusCode, 401);  // reaches the caller, which shows its network message

    CloudResponse created = createUser("ann");
    ASSERT_EQ(created.statusCode, 200) << created.body;
    ASSERT_EQ(created.users.size(), 1u);
    EXPECT_EQ(created.users[0].userName, "ann");
    EXPECT_EQ(created.users[0].email, "ann@players.test");
    // No separate sign-in was made: the token came with the answer to the account creation.
    EXPECT_EQ(CloudSession::token().size(), 64u);
    // Searches the raw body and not the parsed fields, so the password would be noticed in any
    // member.
    EXPECT_EQ(created.body.find("pw-1234"), std::string::npos);

    EXPECT_EQ(createUser("ann", "other").statusCode, 400);  // name taken
    ASSERT_EQ(createUser("bob").statusCode, 200);
    // A wrong password and an unknown name get the same status, so the answer does not tell
    // whether the account exists.
    EXPECT_EQ(signIn("ann", "wrong").statusCode, 404);
    EXPECT_EQ(signIn("nobody").statusCode, 404);

    CloudResponse signedIn = signIn("ann");
    ASSERT_EQ(signedIn.statusCode, 200) << signedIn.body;
    ASSERT_EQ(signedIn.users.size(), 1u);
    EXPECT_EQ(signedIn.users[0].userName, "ann");
    EXPECT_EQ(signedIn.users[0].email, "ann@players.test");

    auto getUser = [&](const std::string& name) {
        return run([&](Completion done) { UserService::getInstance()->GetUser(name, nullptr, done); });
    };
    CloudResponse self = getUser("ann");
    ASSERT_EQ(self.statusCode, 200);
    ASSERT_EQ(self.users.size(), 1u);
    EXPECT_EQ(self.users[0].email, "ann@players.test");
    CloudResponse other = getUser("bob");
    ASSERT_EQ(other.statusCode, 200);
    ASSERT_EQ(other.users.size(), 1u);
    EXPECT_EQ(other.users[0].userName, "bob");
    EXPECT_EQ(other.users[0].email, "");  // never another player's e-mail
    EXPECT_EQ(getUser("zed").statusCode, 404);
    // Without escaping, the "/../" could lead to another path and the "?" would start a query.
    EXPECT_EQ(getUser("a b/../c?d").statusCode, 404);  // travels as one literal name

    CloudResponse all = run([](Completion done) { UserService::getInstance()->GetAllUsers(nullptr, done); });
    ASSERT_EQ(all.statusCode, 200);
    std::vector<std::string> names;
    for (const UserRecord& u : all.users) {
        names.push_back(u.userName);
        // This holds for ann's own entry too: her e-mail comes with GetUser for herself, but not
        // with the list.
        EXPECT_EQ(u.email, "");
    }
    // Sorted first, so the test does not depend on the order in which the service lists users.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ann", "bob"}));

    // The game restarts: the token comes back from its file.
    CloudSession::forgetCachedForTesting();
    EXPECT_EQ(getUser("ann").statusCode, 200);

    CloudResponse out = run([](Completion done) { UserService::getInstance()->SignOut(nullptr, done); });
    EXPECT_EQ(out.statusCode, 200);
    // Signing out drops the token on the client as well, so the next call goes out without one and
    // gets 401.
    EXPECT_EQ(CloudSession::token(), "");
    EXPECT_EQ(getUser("ann").statusCode, 401);
}

TEST_F(CloudServiceTest, CallsCompleteInOrderAndACallAfterSignInCarriesTheNewToken) {
    ASSERT_EQ(createUser("bob").statusCode, 200);
    // Issued without waiting, so it is first in the queue. The calls below start signed out, and
    // can succeed only with the token that the account creation brings.
    UserService::getInstance()->SignOut(nullptr, nullptr);
    std::vector<std::string> order;
    std::map<std::string, long> status;
    // Builds a completion that records its name and status. The name is captured by copy because
    // the parameter is gone when the completion runs; order and status are captured by reference
    // and outlive the drain below.
    auto note = [&](const std::string& name) {
        return [&, name](const CloudResponse& r) {
            order.push_back(name);
            status[name] = r.statusCode;
        };
    };
    bool alive = false;
    // Shows that the queue keeps a call's target alive. After the release below, only the waiting
    // calls hold the probe, so alive is still true before the drain and false after it. Passing
    // the target again for the score is fine only because the waiting creation still holds it,
    // with no frame run in between.
    auto* target = new Probe(&alive);
    // All issued in one go, before a single frame: each waits for the one before it.
    UserService::getInstance()->CreateUser("ann", "pw-1234", "ann@players.test", target, note("create"));
    target->release();
    UserService::getInstance()->GetUser("ann", nullptr, note("get"));
    StorageService::getInstance()->FindAllDocuments(kDb, "games_ann", nullptr, note("empty"));
    ScoreBoardService::getInstance()->SaveUserScore("fastest_pitstop", "ann", 14.25, target, note("post"));
    ScoreBoardService::getInstance()->GetTopRankings("fastest_pitstop", nullptr, note("top"));
    UserService::getInstance()->GetAllUsers(nullptr, note("all"));
    EXPECT_TRUE(alive);
    ASSERT_TRUE(client->drain());
    EXPECT_FALSE(alive);
    EXPECT_EQ(order, (std::vector<std::string>{"create", "get", "empty", "post", "top", "all"}));
    EXPECT_EQ(status["create"], 200);
    EXPECT_EQ(status["get"], 200);
    EXPECT_EQ(status["empty"], 404);  // no match yet
    EXPECT_EQ(status["post"], 200);
    EXPECT_EQ(status["top"], 200);
    EXPECT_EQ(status["all"], 200);
}

TEST_F(CloudServiceTest, AMatchWrittenByBothPlayersStaysOneDocument) {
    ASSERT_EQ(createUser("bob").statusCode, 200);
    // Ann is created last, so the client acts as ann until bob signs in near the end.
    ASSERT_EQ(createUser("ann").statusCode, 200);
    EXPECT_EQ(findAll("games_ann").statusCode, 404);

    // Creation: the same text into both collections; the answers name the collection and one id.
    const std::string gameId = genRandomID();
    const std::string json = MatchDocument::create(gameId, "ann", "bob", 2, 1);
    std::vector<CloudResponse> inserted;
    StorageService::getInstance()->InsertJsonDocument(kDb, "games_ann", json, nullptr,
                                                      [&](const CloudResponse& r) { inserted.push_back(r); });
    StorageService::getInstance()->InsertJsonDocument(kDb, "games_bob", json, nullptr,
                                                      [&](const CloudResponse& r) { inserted.push_back(r); });
    ASSERT_TRUE(client->drain());
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[0].statusCode, 200);
    EXPECT_EQ(inserted[0].collectionName, "games_ann");
    EXPECT_EQ(inserted[1].statusCode, 200);
    EXPECT_EQ(inserted[1].collectionName, "games_bob");
    EXPECT_FALSE(inserted[0].docId.empty());
    // Equal ids show that the service sees one match behind both collections. The rest of the test
    // relies on it: what bob writes through games_bob is read back through games_ann.
    EXPECT_EQ(inserted[0].docId, inserted[1].docId);

    CloudResponse list = findAll("games_ann");
    ASSERT_EQ(list.statusCode, 200);
    ASSERT_EQ(list.documents.size(), 1u);
    EXPECT_EQ(list.documents[0].jsonDoc, json);  // exactly as stored, no id or time stamp added
    EXPECT_EQ(list.documents[0].docId, inserted[0].docId);
    GameProperties record;
    MatchStanding standing{};
    // The text is the same for both players; the name passed in decides whose side the standing
    // and scores are seen from.
    ASSERT_TRUE(MatchDocument::toGameProperties(list.documents[0].jsonDoc, "ann", record, &standing));
    EXPECT_EQ(standing, MatchStanding::MyTurn);
    EXPECT_EQ(record.oppName, "bob");

    EXPECT_EQ(findMatch("games_ann", "NOSUCHGAME").statusCode, 404);
    EXPECT_NE(findAll("games_bob").statusCode, 200);  // only bob reads bob's matches

    // A turn: find in the own collection, then the whole text into both, issued back to back.
    CloudResponse found = findMatch("games_ann", gameId);
    ASSERT_EQ(found.statusCode, 200);
    ASSERT_EQ(found.documents.size(), 1u);
    // Edits the text just read and not the one created above, then hands the move to bob, which
    // turns ann's standing from MyTurn to TheirTurn.
    const std::string turn = edited(found.documents[0].jsonDoc, {{"user_score_1", "30.000000"},
                                                                 {"user_loose_nuts_1", "2"},
                                                                 {"game_next_move", "bob"}});
    std::vector<long> written;
    for (const char* collection : {"games_ann", "games_bob"})
        StorageService::getInstance()->UpdateDocumentByKeyValue(kDb, collection, "game_id", gameId, turn, nullptr,
                                                                [&](const CloudResponse& r) {
                                                                    written.push_back(r.statusCode);
                                                                });
    ASSERT_TRUE(client->drain());
    // The second write meets a document that the first has just changed, yet it must not count as
    // stale, because both come from the same read and carry the same text.
    EXPECT_EQ(written, (std::vector<long>{200, 200}));
    list = findAll("games_ann");
    ASSERT_EQ(list.documents.size(), 1u);
    EXPECT_EQ(list.documents[0].jsonDoc, turn);
    ASSERT_TRUE(MatchDocument::toGameProperties(list.documents[0].jsonDoc, "ann", record, &standing));
    EXPECT_EQ(standing, MatchStanding::TheirTurn);
    // The 30.000000 written above plus 1 for the two loose nuts gives 31.000, found in the fourth
    // entry. Only the first six characters are compared, so further digits do not matter.
    EXPECT_EQ(record.myScores[3].substr(0, 6), "31.000");

    // Bob, on his own device, plays his turn meanwhile; ann's next write from her old read is refused.
    RawAnswer bobSession = rawRequest("POST", "/v1/sessions", R"({"name":"bob","password":"pw-1234"})", "");
    ASSERT_EQ(bobSession.status, 200) << bobSession.body;
    const std::string bobToken = memberOf(bobSession.body, "token");
    const std::string bobsTurn = edited(
        turn, {{"opp_score_1", "29.000000"}, {"game_next_move", "ann"}, {"game_turn_count", "2"}});
    RawAnswer bobWrite = rawRequest("PUT", "/v1/db/VUZORU/games_bob/find?key=game_id&value=" + gameId, bobsTurn,
                                    bobToken);
    ASSERT_EQ(bobWrite.status, 200) << bobWrite.body;
    // Ann's text is built on turn, which lacks bob's score of 29.000000 and his turn count of 2.
    // If it were accepted, his whole turn would be overwritten.
    CloudResponse stale = update("games_ann", gameId, edited(turn, {{"game_state", "end"}}));
    EXPECT_EQ(stale.statusCode, 409);
    // This read does two jobs: it shows that bob's turn is intact, and it is the fresh read that
    // lets ann's next update through.
    found = findMatch("games_ann", gameId);
    ASSERT_EQ(found.documents.size(), 1u);
    EXPECT_EQ(found.documents[0].jsonDoc, bobsTurn);  // nothing lost
    // After a fresh read the write goes through.
    EXPECT_EQ(update("games_ann", gameId, edited(bobsTurn, {{"user_score_2", "28.000000"}, {"game_next_move", "bob"}}))
                  .statusCode,
              200);

    // Deleting removes the match from the collection named only.
    CloudResponse removed = run([&](Completion done) {
        // Both collections share this id, so the collection name alone decides which player loses
        // the match from the list. Ann may delete here although she cannot read games_bob.
        StorageService::getInstance()->DeleteDocumentsById(kDb, "games_bob", inserted[1].docId, nullptr, done);
    });
    EXPECT_EQ(removed.statusCode, 200);
    EXPECT_EQ(findAll("games_ann").documents.size(), 1u);
    // Only bob can list his collection, so he has to sign in to show that it is empty, which is
    // answered with 404.
    ASSERT_EQ(signIn("bob").statusCode, 200);
    EXPECT_EQ(findAll("games_bob").statusCode, 404);
}

TEST_F(CloudServiceTest, TopListsKeepTheBestScorePerPlayer) {
    ASSERT_EQ(createUser("bob").statusCode, 200);
    ASSERT_EQ(createUser("ann").statusCode, 200);
    auto post = [&](const std::string& list, const std::string& user, double score) {
        return run([&](Completion done) {
            ScoreBoardService::getInstance()->SaveUserScore(list, user, score, nullptr, done);
        });
    };
    auto top = [&](const std::string& list) {
        return run([&](Completion done) { ScoreBoardService::getInstance()->GetTopRankings(list, nullptr, done); });
    };
    // A list without any score is answered with 404 and not with an empty 200.
    EXPECT_EQ(top("fastest_pitstop").statusCode, 404);
    CloudResponse posted = post("fastest_pitstop", "ann", 12.5);
    EXPECT_EQ(posted.statusCode, 200);
    EXPECT_EQ(posted.listName, "fastest_pitstop");
    // Lower is better in this list: 11.25 replaces 12.5, while the 13.0 that follows is dropped.
    // Both get 200, so the status does not tell whether a score was kept; only the ranking below
    // does.
    EXPECT_EQ(post("fastest_pitstop", "ann", 11.25).statusCode, 200);
    EXPECT_EQ(post("fastest_pitstop", "ann", 13.0).statusCode, 200);  // worse: not kept
    EXPECT_EQ(post("matches_won", "ann", 3).statusCode, 200);
    // A score of 1.0 would lead the list if it were stored, so the single entry checked below also
    // shows that the refusal left nothing behind.
    EXPECT_NE(post("fastest_pitstop", "bob", 1.0).statusCode, 200);  // only for oneself

    CloudResponse fastest = top("fastest_pitstop");
    ASSERT_EQ(fastest.statusCode, 200);
    EXPECT_EQ(fastest.listName, "fastest_pitstop");
    ASSERT_EQ(fastest.rankings.size(), 1u);
    EXPECT_EQ(fastest.rankings[0].userName, "ann");
    EXPECT_DOUBLE_EQ(fastest.rankings[0].score, 11.25);
    CloudResponse won = top("matches_won");
    ASSERT_EQ(won.rankings.size(), 1u);
    EXPECT_DOUBLE_EQ(won.rankings[0].score, 3.0);
    EXPECT_EQ(won.listName, "matches_won");
}

TEST_F(CloudServiceTest, PushMessagesReachTheOtherPlayersDevice) {
    auto newDevice = [&] {
        return run([](Completion done) { PushNotificationService::getInstance()->newDeviceToken(nullptr, done); });
    };
    auto registerDevice = [&](const std::string& token, const std::string& user) {
        return run([&](Completion done) {
            PushNotificationService::getInstance()->registerDeviceToken(token, user, "Android", nullptr, done);
        });
    };
    // Carl has an account so that the later refusal to message him cannot come from an unknown
    // name.
    ASSERT_EQ(createUser("carl").statusCode, 200);
    // Bob comes after carl because a device can be registered only for the signed-in player.
    ASSERT_EQ(createUser("bob").statusCode, 200);
    CloudResponse bobsDevice = newDevice();
    ASSERT_EQ(bobsDevice.statusCode, 200);
    ASSERT_EQ(bobsDevice.deviceToken.size(), 64u);
    CloudResponse registered = registerDevice(bobsDevice.deviceToken, "bob");
    ASSERT_EQ(registered.statusCode, 200) << registered.body;
    ASSERT_EQ(registered.notifications.size(), 1u);
    EXPECT_EQ(registered.notifications[0].userName, "bob");
    EXPECT_EQ(registered.notifications[0].type, "Android");
    EXPECT_EQ(registered.notifications[0].deviceToken, bobsDevice.deviceToken);

    ASSERT_EQ(createUser("ann").statusCode, 200);
    // Ann asks for a new device token here, so the refusal is about bob's name and not about a
    // token already in use.
    EXPECT_NE(registerDevice(newDevice().deviceToken, "bob").statusCode, 200);  // only for oneself
    // The match has to exist before the message is sent, since a player can only message someone
    // they share a match with.
    std::string gameId = newMatch();
    const std::map<std::string, std::string> payload = {{"alert", "ann is waiting for your turn."},
                                                        {"sound", "Push-Notification-Lug-Nut-Tighten.wav"},
                                                        {"badge", "2"},
                                                        {"game_id", gameId}};
    CloudResponse sent = run([&](Completion done) {
        PushNotificationService::getInstance()->sendPushMessageToUser("bob", payload, nullptr, done);
    });
    ASSERT_EQ(sent.statusCode, 200) << sent.body;
    ASSERT_EQ(sent.notifications.size(), 1u);
    EXPECT_EQ(sent.notifications[0].message, "ann is waiting for your turn.");
    // The sender sees a label of the device, never its token (the token is what lets a device fetch).
    EXPECT_FALSE(sent.notifications[0].deviceToken.empty());
    // The label is searched for inside the token, so showing even a piece of the token would fail.
    EXPECT_EQ(bobsDevice.deviceToken.find(sent.notifications[0].deviceToken), std::string::npos);
    CloudResponse stranger = run([&](Completion done) {
        PushNotificationService::getInstance()->sendPushMessageToUser("carl", payload, nullptr, done);
    });
    EXPECT_NE(stranger.statusCode, 200);  // no match with carl

    // Bob's device fetches over its own connection, signed with the same headers.
    RawAnswer fetched = rawRequest("GET", "/v1/push/devices/" + bobsDevice.deviceToken + "/messages?wait=0", "", "");
    ASSERT_EQ(fetched.status, 200) << fetched.body;
    CloudResponse messages;
    CloudAnswerExtras extras;
    // The raw request bypasses the client, so its body has to be parsed here by hand.
    CloudResponseParser::parse(fetched.body, messages, extras);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The parsed payload is a list of pairs, so it is turned into a map to compare it with the one
    // sent, whatever the order. Equality shows that sound, badge and game_id arrive along with the
    // alert.
    auto payloadOf = [](const PushMessage& m) {
        return std::map<std::string, std::string>(m.payload.begin(), m.payload.end());
    };
    EXPECT_EQ(payloadOf(messages.messages[0]), payload);
}

// Answers that are not what the protocol promises, served by the real service as static files under a
// base address with a path of its own: the completion gets the status and empty lists.
TEST(CloudServiceAnswersTest, MalformedAnswersGiveTheStatusAndEmptyLists) {
    ASSERT_TRUE(ServiceProcess::available());
    // The client asks for /v1/users below its base address, so each prefix leads the same call to
    // another body. In b no entry has a usable name and the token decodes to text with a line
    // break; c is 200000 unclosed arrays; d has a string and a null where lists belong, and a
    // score given as text.
    ServiceProcess service({
        {"a/v1/users", "not json at all"},
        {"b/v1/users", R"({"users":[{"email":"no name"},7,{"name":{"x":1}}],"token":"x\r\nEvil: 1"})"},
        {"c/v1/users", std::string(200000, '[')},
        {"d/v1/users", R"({"documents":"none","users":null,"scores":[{"user":"ann","score":"1e999"}]})"},
    });
    ASSERT_FALSE(service.url().empty()) << service.log();
    for (const char* prefix : {"/a", "/b", "/c", "/d"}) {
        // The base address is given when the client is built, so each prefix needs its own; it is
        // gone before the next one starts.
        ClientRuntime client(service.url() + prefix);
        CloudResponse answer = client.run(
            [](Completion done) { UserService::getInstance()->GetAllUsers(nullptr, done); });
        // The transfer worked, so the status stays 200; an unusable body shows only in the empty
        // lists, and its raw text is still handed over.
        EXPECT_EQ(answer.statusCode, 200) << prefix;
        EXPECT_FALSE(answer.body.empty()) << prefix;
        EXPECT_TRUE(answer.users.empty()) << prefix;
        EXPECT_TRUE(answer.documents.empty()) << prefix;
        EXPECT_TRUE(answer.rankings.empty()) << prefix;
    }
}
