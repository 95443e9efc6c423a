// The request queue on an address where nothing listens: failures complete with a status other than
// 200, nothing is retried, and a queue dropped by the HTTP client neither stalls nor leaks targets.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "cloud/CloudAPI.h"
#include "cloud/ScoreBoardService.h"
#include "cloud/StorageService.h"
#include "cloud/UserService.h"
#include "engine/HttpClient.h"

using namespace tvo::cloud;
using cloudtest::ClientRuntime;
using cloudtest::Probe;

TEST(CloudQueueTest, AnUnreachableServiceCompletesWithoutSuccessAndIsNotRetried) {
    ClientRuntime client("http://127.0.0.1:" + std::to_string(cloudtest::closedPort()));
    tvo::HttpClient::getInstance()->clearRequestLog();
    std::vector<std::string> order;
    std::vector<long> statuses;
    auto record = [&](const char* name) {
        return [&, name](const CloudResponse& r) {
            order.push_back(name);
            statuses.push_back(r.statusCode);
            EXPECT_TRUE(r.users.empty() && r.documents.empty() && r.rankings.empty());
        };
    };
    UserService::getInstance()->Authenticate("ann", "secret", nullptr, record("auth"));
    StorageService::getInstance()->FindAllDocuments("VUZORU", "games_ann", nullptr, record("find"));
    ScoreBoardService::getInstance()->GetTopRankings("fastest_pitstop", nullptr, record("top"));
    EXPECT_TRUE(order.empty());  // never inside the call
    ASSERT_TRUE(client.drain());
    EXPECT_EQ(order, (std::vector<std::string>{"auth", "find", "top"}));
    for (long status : statuses) EXPECT_NE(status, 200);
    EXPECT_EQ(tvo::HttpClient::getInstance()->requestLog().size(), 3u);  // one attempt each
}

TEST(CloudQueueTest, TargetsLiveUntilTheirCompletionHasRun) {
    ClientRuntime client("http://127.0.0.1:" + std::to_string(cloudtest::closedPort()));
    bool alive = false, aliveInCompletion = false;
    auto* probe = new Probe(&alive);
    UserService::getInstance()->GetAllUsers(probe, [&](const CloudResponse&) { aliveInCompletion = alive; });
    probe->release();  // the caller's screen goes away; the call keeps its target
    EXPECT_TRUE(alive);
    ASSERT_TRUE(client.drain());
    EXPECT_TRUE(aliveInCompletion);
    EXPECT_FALSE(alive);
}

TEST(CloudQueueTest, CallsDroppedWithTheHttpQueueReleaseTheirTargetsAndTheQueueGoesOn) {
    ClientRuntime client("http://127.0.0.1:" + std::to_string(cloudtest::closedPort()));
    bool alive1 = false, alive2 = false;
    int completions = 0;
    auto* first = new Probe(&alive1);
    auto* second = new Probe(&alive2);
    UserService::getInstance()->GetAllUsers(first, [&](const CloudResponse&) { ++completions; });
    UserService::getInstance()->GetAllUsers(second, [&](const CloudResponse&) { ++completions; });
    first->release();
    second->release();
    EXPECT_EQ(CloudAPI::pendingCalls(), 2u);
    tvo::HttpClient::getInstance()->cancelAll();  // as when the game is torn down
    EXPECT_EQ(CloudAPI::pendingCalls(), 0u);
    EXPECT_FALSE(alive1);
    EXPECT_FALSE(alive2);
    client.host().stepFrames(3);
    EXPECT_EQ(completions, 0);
    CloudResponse later = client.run([](Completion done) { UserService::getInstance()->GetAllUsers(nullptr, done); });
    EXPECT_NE(later.statusCode, -1);  // it completed
    EXPECT_NE(later.statusCode, 200);
}
