// Push: device ids, registration for the caller only, sending only to a player one shares a match
// with, long-poll fetches that wake when a message arrives, acknowledgement and the queue cap.
#include <algorithm>
#include <thread>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Push = Service;

struct Device {
    std::string token;
};

Device newDevice(TestClient& c) { return {jsonString(c.call("POST", "/v1/push/registrations").json(), "token")}; }

// Both values are pasted in unescaped, so they must hold no quote or backslash.
std::string registration(const Device& d, const std::string& user) {
    return R"({"token":")" + d.token + R"(","user":")" + user + R"(","type":"Android"})";
}

// The badge is the string "2" because a payload takes strings only: WhoMayRegisterAndSend puts a
// number in one and gets 400.
std::string message(const std::string& user, const std::string& alert) {
    return R"({"user":")" + user + R"(","payload":{"alert":")" + alert +
           R"(","sound":"s.wav","badge":"2","game_id":"G"}})";
}

// Ids come out in the reply's order. A reply with no "messages" member gives the same empty vector
// as an empty list.
std::vector<std::string> messageIds(const Reply& r) {
    std::vector<std::string> ids;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(r.json(), "messages");
    for (const cJSON* m = list ? list->child : nullptr; m; m = m->next) ids.push_back(jsonString(m, "id"));
    return ids;
}

// Each test starts with alice and bob sharing one match and one device registered to bob, so alice
// sends and the device receives.
class PushPair : public Push {
protected:
    void SetUp() override {
        Push::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be tested here before any player is made.
        if (IsSkipped() || HasFatalFailure()) return;
        alice = player("alice");
        bob = player("bob");
        std::string doc = matchDoc("PUSHMATCHA", "alice", "bob");
        // The same match goes into both players' collections. It is what entitles alice to send to
        // bob; carol, who has none, gets 403.
        ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", doc).status, 200);
        ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_bob", doc).status, 200);
        device = newDevice(*bob);
        ASSERT_EQ(device.token.size(), 64u);
        ASSERT_EQ(bob->call("POST", "/v1/push/devices", registration(device, "bob")).status, 200);
    }
    // The wait is in seconds: 0 answers at once, while 30 holds the request until a message or the
    // deadline comes.
    std::string fetchTarget(int wait) const {
        return "/v1/push/devices/" + device.token + "/messages?wait=" + std::to_string(wait);
    }
    std::unique_ptr<TestClient> alice, bob;
    Device device;
};

TEST_P(PushPair, SendFetchAndAcknowledge) {
    Reply sent = alice->call("POST", "/v1/push/messages", message("bob", "alice is waiting for your turn."));
    ASSERT_EQ(sent.status, 200) << sent.body;
    // cJSON returns pointers into the parsed tree, so the reply stays in a named variable while n
    // is read.
    const cJSON* n = cJSON_GetArrayItem(cJSON_GetObjectItem(sent.json(), "notifications"), 0);
    EXPECT_EQ(jsonString(n, "user"), "bob");
    EXPECT_EQ(jsonString(n, "message"), "alice is waiting for your turn.");
    EXPECT_EQ(jsonString(n, "type"), "Android");
    EXPECT_NE(jsonString(n, "token"), device.token) << "a sender never sees the device's credential";

    auto device_side = client();
    // With the client's own token cleared, only the device token in the path speaks for the
    // caller.
    device_side->token.clear();
    Reply got = device_side->call("GET", fetchTarget(0));
    ASSERT_EQ(got.status, 200);
    auto ids = messageIds(got);
    ASSERT_EQ(ids.size(), 1u);
    const cJSON* payload = cJSON_GetObjectItem(cJSON_GetArrayItem(cJSON_GetObjectItem(got.json(), "messages"), 0),
                                               "payload");
    EXPECT_EQ(jsonString(payload, "game_id"), "G");
    // Kept until acknowledged: fetched again, the same message with the same id.
    EXPECT_EQ(messageIds(device_side->call("GET", fetchTarget(0))), ids);
    ASSERT_EQ(device_side->call("POST", "/v1/push/devices/" + device.token + "/ack", R"({"ids":[")" + ids[0] + R"("]})")
                  .status,
              200);
    EXPECT_TRUE(messageIds(device_side->call("GET", fetchTarget(1))).empty()) << "an empty wait ends at its deadline";
}

// A device shows each message id once, so an id must never come back for a new message, even after
// the message that had it was acknowledged and removed.
TEST_P(PushPair, AnAcknowledgedMessagesIdIsNeverGivenToANewOne) {
    auto device_side = client();
    device_side->token.clear();
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // Each round sends into a queue that the round before it emptied. An id taken as the
        // highest remaining plus one would restart there and repeat.
        ASSERT_EQ(alice->call("POST", "/v1/push/messages", message("bob", "turn " + std::to_string(i))).status, 200);
        auto ids = messageIds(device_side->call("GET", fetchTarget(0)));
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), ids[0]), 0) << "id " << ids[0] << " came back";
        seen.push_back(ids[0]);
        ASSERT_EQ(device_side
                      ->call("POST", "/v1/push/devices/" + device.token + "/ack", R"({"ids":[")" + ids[0] + R"("]})")
                      .status,
                  200);
    }
}

TEST_P(PushPair, ALongPollWakesWhenAMessageArrives) {
    auto device_side = client();
    // The deadline would also bring the message: the client gives up long before it.
    device_side->timeoutMs = 15000;
    // Written by the polling thread, so it is read only after the join.
    Reply got;
    std::thread poll([&] { got = device_side->call("GET", fetchTarget(30)); });
    // Gives the poll time to reach the service and start waiting. Sent too early, the message
    // would already be queued and the fetch would return without having to wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(alice->call("POST", "/v1/push/messages", message("bob", "hello")).status, 200);
    poll.join();
    ASSERT_EQ(got.status, 200) << "not woken before the 30 s deadline";
    EXPECT_EQ(messageIds(got).size(), 1u);
}

TEST_P(PushPair, WhoMayRegisterAndSend) {
    auto carol = player("carol");
    // This device is carol's own, so the 403 in the first case comes from the user she names and
    // not from an unknown token.
    Device other = newDevice(*carol);
    struct Case {
        const char* what;
        TestClient* who;
        std::string target, body;
        long status;
    } cases[] = {
        {"register a device for another player", carol.get(), "/v1/push/devices", registration(other, "bob"), 403},
        {"register an unknown device", carol.get(), "/v1/push/devices", registration({std::string(64, 'a')}, "carol"),
         404},
        {"send to a player without a shared match", carol.get(), "/v1/push/messages", message("bob", "spam"), 403},
        {"a payload that is not strings", alice.get(), "/v1/push/messages", R"({"user":"bob","payload":{"a":1}})", 400},
    };
    for (const Case& c : cases) EXPECT_EQ(c.who->call("POST", c.target, c.body).status, c.status) << c.what;
    auto device_side = client();
    // As long as a real token but never issued, so the 404 is about an unknown device.
    EXPECT_EQ(device_side->call("GET", "/v1/push/devices/" + std::string(64, 'b') + "/messages?wait=0").status, 404);
    // The refused sends, carol's and the one with a number in its payload, must have left nothing
    // in bob's queue.
    EXPECT_TRUE(messageIds(device_side->call("GET", fetchTarget(0))).empty());
}

TEST_P(PushPair, AQueueKeepsTheNewest100) {
    for (int i = 0; i < 103; ++i)
        ASSERT_EQ(alice->call("POST", "/v1/push/messages", message("bob", "m" + std::to_string(i))).status, 200);
    auto device_side = client();
    Reply got = device_side->call("GET", fetchTarget(0));
    const cJSON* list = cJSON_GetObjectItem(got.json(), "messages");
    ASSERT_EQ(cJSON_GetArraySize(list), 100);
    // The list runs oldest first: of the 103 messages m0 to m102, the cap of 100 drops m0, m1 and
    // m2, so m3 leads.
    EXPECT_EQ(jsonString(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), "payload"), "alert"), "m3");
}

INSTANTIATE_TEST_SUITE_P(Engines, PushPair, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
