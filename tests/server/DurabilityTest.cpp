// kill -9 of the service in the middle of writes: every write it acknowledged is there after a restart.
#include <atomic>
#include <set>
#include <thread>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class Durability : public Service {};

TEST_P(Durability, AcknowledgedWritesSurviveKill9) {
    auto alice = player("alice");
    std::string password = "secret-pw";
    // Two writers, so the kill lands while writes are in flight.
    std::vector<std::vector<std::string>> acknowledged(2);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            TestClient c(server_.baseUrl());
            c.token = alice->token;
            c.timeoutMs = 5000;
            for (int i = 0; !stop.load(); ++i) {
                std::string value = "w" + std::to_string(w) + "-" + std::to_string(i);
                Reply r = c.call("POST", "/v1/db/VUZORU/games_alice", R"({"k":")" + value + R"("})");
                if (r.status != 200) break;
                acknowledged[w].push_back(value);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    server_.kill9();
    stop = true;
    for (auto& t : writers) t.join();
    size_t total = acknowledged[0].size() + acknowledged[1].size();
    ASSERT_GT(total, 10u) << "the writers got going before the kill";

    ASSERT_TRUE(startServer(server_, {})) << readFile(logFile());
    auto after = client();
    after->token = alice->token;  // the session, too, was acknowledged
    Reply all = after->call("GET", "/v1/db/VUZORU/games_alice");
    ASSERT_EQ(all.status, 200) << all.body;
    std::vector<std::string> texts = documentTexts(all);
    std::set<std::string> stored(texts.begin(), texts.end());
    for (const auto& list : acknowledged)
        for (const std::string& value : list)
            EXPECT_EQ(stored.count(R"({"k":")" + value + R"("})"), 1u) << value << " was acknowledged but is gone";
    // And the index agrees with the records.
    const std::string& last = acknowledged[0].back();
    EXPECT_EQ(after->call("GET", "/v1/db/VUZORU/games_alice/find?key=k&value=" + last).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, Durability, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
