// Several service processes on one PostgreSQL: what one writes the other reads, a session made through
// one works through the other, a nonce used at one is refused at the other, and a push queued through
// one wakes a device's long poll waiting on the other.
#include <thread>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class TwoProcesses : public Service {
protected:
    void SetUp() override {
        Service::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(startServer(m_second, {})) << readFile(logFile());
    }
    void TearDown() override {
        m_second.stop();
        Service::TearDown();
    }
    ServerProcess m_second;
};

TEST_P(TwoProcesses, WritesAndSessionsAreShared) {
    auto alice = player("alice");  // through the first process
    auto bob = player("bob");
    TestClient aliceThere(m_second.baseUrl());
    aliceThere.token = alice->token;
    std::string doc = matchDoc("TWOPROCESS", "alice", "bob");
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", doc).status, 200);
    Reply read = aliceThere.call("GET", "/v1/db/VUZORU/games_alice/find?key=game_id&value=TWOPROCESS");
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(documentTexts(read), std::vector<std::string>{doc});

    // A request replayed at the other process is refused there too.
    Signing replay;
    replay.time = aliceThere.lastTime;
    replay.nonce = aliceThere.lastNonce;
    EXPECT_EQ(alice->call("GET", "/v1/db/VUZORU/games_alice/find?key=game_id&value=TWOPROCESS", "", replay).status,
              401);

    // Signed out through one, refused by the other.
    ASSERT_EQ(aliceThere.call("DELETE", "/v1/sessions").status, 200);
    EXPECT_EQ(alice->call("GET", "/v1/users/alice").status, 401);
}

TEST_P(TwoProcesses, APushQueuedThroughOneIsFetchedThroughTheOther) {
    auto alice = player("alice");
    auto bob = player("bob");
    std::string doc = matchDoc("PUSHTWOPRC", "alice", "bob");
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", doc).status, 200);
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_bob", doc).status, 200);
    std::string device = jsonString(bob->call("POST", "/v1/push/registrations").json(), "token");
    ASSERT_EQ(
        bob->call("POST", "/v1/push/devices", R"({"token":")" + device + R"(","user":"bob","type":"Android"})").status,
        200);

    TestClient deviceThere(m_second.baseUrl());
    // The poll's own deadline would also bring the message: the client gives up long before it, so only
    // a wake from the other process answers in time.
    deviceThere.timeoutMs = 15000;
    Reply got;
    std::thread poll([&] { got = deviceThere.call("GET", "/v1/push/devices/" + device + "/messages?wait=30"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Reply sent = alice->call("POST", "/v1/push/messages",
                             R"({"user":"bob","payload":{"alert":"See who won","game_id":"PUSHTWOPRC"}})");
    ASSERT_EQ(sent.status, 200);
    poll.join();
    ASSERT_EQ(got.status, 200) << "not woken by the other process before the 30 s deadline";
    const cJSON* list = cJSON_GetObjectItem(got.json(), "messages");
    ASSERT_EQ(cJSON_GetArraySize(list), 1) << got.body << " (woken by the other process, not by the deadline)";
    EXPECT_EQ(jsonString(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), "payload"), "alert"), "See who won");
}

INSTANTIATE_TEST_SUITE_P(Postgres, TwoProcesses, ::testing::Values("postgresql"), engineName);

}  // namespace
}  // namespace servertest
