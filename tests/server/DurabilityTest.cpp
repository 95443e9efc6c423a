// kill -9 of the service in the middle of writes: every write it acknowledged is there after a restart.
#include <atomic>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class Durability : public Service {
protected:
    // Two writers insert documents {"k": prefix + writer + "-" + n} into alice's collection until the
    // service is killed with SIGKILL `before` after they start (so the kill lands while writes are in
    // flight); answers the values whose insert was acknowledged, per writer.
    std::vector<std::vector<std::string>> writeUntilKilled(const std::string& token, const std::string& prefix,
                                                           std::chrono::milliseconds before) {
        std::vector<std::vector<std::string>> acknowledged(2);
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w) {
            writers.emplace_back([&, w] {
                TestClient c(m_server.baseUrl());
                c.token = token;
                c.timeoutMs = 5000;
                for (int i = 0; !stop.load(); ++i) {
                    std::string value = prefix + "w" + std::to_string(w) + "-" + std::to_string(i);
                    Reply r = c.call("POST", "/v1/db/VUZORU/games_alice", R"({"k":")" + value + R"("})");
                    if (r.status != 200) break;
                    acknowledged[w].push_back(value);
                }
            });
        }
        std::this_thread::sleep_for(before);
        m_server.kill9();
        stop = true;
        for (auto& t : writers) t.join();
        return acknowledged;
    }
};

TEST_P(Durability, AcknowledgedWritesSurviveKill9) {
    auto alice = player("alice");
    std::vector<std::vector<std::string>> acknowledged = writeUntilKilled(alice->token, "",
                                                                          std::chrono::milliseconds(800));
    size_t total = acknowledged[0].size() + acknowledged[1].size();
    ASSERT_GT(total, 10u) << "the writers got going before the kill";

    ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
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

// The kill loop: under a steady load of writes the service is killed with SIGKILL at a random moment
// and restarted, again and again; after every restart each write ever acknowledged is there.
// TORVALO_SERVICE_KILLS sets the number of kills (scripts/service-kill-loop runs 100 per engine).
TEST_P(Durability, AcknowledgedWritesSurviveRepeatedKill9) {
    const char* env = std::getenv("TORVALO_SERVICE_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 12;
    auto alice = player("alice");
    std::mt19937 random(20261223);
    std::set<std::string> acknowledged;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        std::vector<std::vector<std::string>> written = writeUntilKilled(
            alice->token, "r" + std::to_string(round), std::chrono::milliseconds(20 + random() % 180));
        for (const auto& list : written) acknowledged.insert(list.begin(), list.end());

        ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
        auto after = client();
        after->token = alice->token;
        Reply all = after->call("GET", "/v1/db/VUZORU/games_alice");
        if (acknowledged.empty()) continue;
        ASSERT_EQ(all.status, 200) << all.body;
        std::vector<std::string> texts = documentTexts(all);
        std::set<std::string> stored(texts.begin(), texts.end());
        size_t lost = 0;
        for (const std::string& value : acknowledged) lost += stored.count(R"({"k":")" + value + R"("})") == 0;
        ASSERT_EQ(lost, 0u) << lost << " of " << acknowledged.size() << " acknowledged writes are gone";
    }
    EXPECT_GT(acknowledged.size(), size_t(kills)) << "the writers got going before the kills";
}

INSTANTIATE_TEST_SUITE_P(Engines, Durability, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
