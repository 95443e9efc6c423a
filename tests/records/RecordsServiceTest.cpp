// The top lists against the real torvalo-server on an ephemeral loopback port: players post their
// scores, the hub fetches the three lists into its cache and shows them as they arrive; and
// against a scripted service for the answers the real one never gives (failures, hostile bodies).

#include <cstdio>

#include "RecordsFixture.h"
#include "accounts/ScriptedService.h"
#include "accounts/ServerProcess.h"
#include "cloud/CloudResponse.h"
#include "cloud/ScoreBoardService.h"
#include "cloud/UserService.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "social/AccountName.h"

class RecordsServiceTest : public RecordsFixture {
protected:
    // A new account, signed in on this device's client, that posts its scores.
    void playerPosts(const std::string& name, std::initializer_list<std::pair<const char*, double>> scores) {
        long created = 0;
        tvo::cloud::UserService::getInstance()->CreateUser(name, "pw-" + name, name + "@example.test", nullptr,
                                                           [&](const tvo::cloud::CloudResponse& r) {
                                                               created = r.statusCode;
                                                           });
        ASSERT_TRUE(waitForCloud());
        ASSERT_EQ(created, 200) << name;
        settings()->setStringForKey(SettingsKeys::kUserName, name);
        for (const auto& [list, score] : scores) hub()->submitScore(list, float(score));
        ASSERT_TRUE(waitForCloud());
    }
    void fetchAll() {
        for (const char* list : {"best_match_avg", "fastest_pitstop", "matches_won"}) hub()->retrieveScore(list);
        ASSERT_TRUE(waitForCloud());
    }
    std::string rowText(int tag) {
        auto* label = dynamic_cast<tvo::LabelTTF*>(HubView(*hub()).leaderboardContainer()->getChildByTag(tag));
        return label ? label->getString() : "<no row>";
    }
};

TEST_F(RecordsServiceTest, PostedScoresComeBackRankedIntoTheCacheAndTheNextHubShowsThem) {
    ServerProcess server;
    const std::string error = server.start();
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    enterHub();

    testing::internal::CaptureStdout();
    playerPosts("Ann", {{"fastest_pitstop", 12.5}, {"best_match_avg", 14.0}, {"matches_won", 2}});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\ncode=200"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nResponse Body={"), std::string::npos) << printed;

    playerPosts("Ben", {{"fastest_pitstop", 12.5}, {"matches_won", 5}});  // ties Ann, who posted first
    playerPosts("Cal", {{"fastest_pitstop", 11.0}, {"best_match_avg", 13.25}, {"matches_won", 5}});
    fetchAll();
    EXPECT_EQ(cachedRanks("fastest_pitstop", 4),
              (std::vector<std::string>{"Cal=11.000", "Ann=12.500", "Ben=12.500", "-"}));
    EXPECT_EQ(cachedRanks("best_match_avg", 3), (std::vector<std::string>{"Cal=13.250", "Ann=14.000", "-"}));
    EXPECT_EQ(cachedRanks("matches_won", 4), (std::vector<std::string>{"Ben=5", "Cal=5", "Ann=2", "-"}));

    // The rows show on the hub on screen as the answers arrive.
    EXPECT_EQ(rowText(1), " 1.  Cal: ");
    EXPECT_EQ(rowText(27), "12.500 sec ");
    EXPECT_EQ(rowText(52), " 2.  Ann: ");
    EXPECT_EQ(rowText(101), " 1.  Ben: ");
    EXPECT_EQ(rowText(126), "5 win ");
    EXPECT_EQ(rowText(4), "<no row>");

    // A reload with a new player ranked in the middle: the new row and the ones it pushed down show
    // at once, and the lists stay scrolled where the player left them (counted from their top).
    hub()->actionRecord(nullptr);
    hub()->actionShowLb(nullptr);
    auto* scroll = dynamic_cast<tvo::ScrollView*>(HubView(*hub()).leaderboardContainer()->getParent());
    scroll->setContentOffset(scroll->getContentOffset() + tvo::Vec2(0, 40));
    const float fromTop = scroll->getContentOffset().y + scroll->getContentSize().height;
    playerPosts("Dee", {{"fastest_pitstop", 12.0}});
    fetchAll();
    EXPECT_EQ(rowText(2), " 2.  Dee: ");
    EXPECT_EQ(rowText(4), " 4.  Ben: ");
    EXPECT_EQ(rowText(29), "12.500 sec ");
    EXPECT_TRUE(HubView(*hub()).leaderboardContainer()->isVisible());
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y + scroll->getContentSize().height, fromTop);
}

TEST_F(RecordsServiceTest, FailedAndHostileAnswersNeverHurtTheCache) {
    ScriptedService service;
    ASSERT_TRUE(service.ok());
    std::string flood = "{\"scores\":[";
    for (int i = 0; i < 3000; ++i) {
        if (i) flood += ",";
        // Every third score is not a number; names repeat and carry odd characters.
        const std::string name = "p" + std::to_string(i % 400) + (i % 7 == 0 ? "\\u0000x" : " <&>\\\"%s");
        flood += "{\"user\":\"" + name + "\",\"score\":" + (i % 3 == 0 ? "\"fast\"" : std::to_string(i % 50 + 1)) + "}";
    }
    flood += "]}";
    service.answer("GET", "/v1/scores/fastest_pitstop", 500, "{\"error\":\"down\"}", 1);
    service.answer("GET", "/v1/scores/best_match_avg", 200, "not json at all");
    service.answer("GET", "/v1/scores/matches_won", 200, flood);
    service.answer("GET", "/v1/scores/fastest_pitstop", 200, "{\"scores\":[{\"user\":\"Al\",\"score\":null}]}");
    useService(service.url());
    cache("fastest_pitstop", 1, "Keep", 10.0);
    cache("best_match_avg", 1, "Keep", 11.0);
    enterHub();

    hub()->retrieveScore("fastest_pitstop");  // 500
    hub()->retrieveScore("best_match_avg");   // a body that is no JSON: no entries
    hub()->retrieveScore("fastest_pitstop");  // no usable entry
    hub()->retrieveScore("matches_won");
    ASSERT_TRUE(waitForCloud());
    EXPECT_EQ(cached("fastest_pitstop", 1), "Keep=10.000");
    EXPECT_EQ(cached("best_match_avg", 1), "Keep=11.000");
    // The numeric entries of the flood are taken, the best first; no name carries a control
    // character (the JSON reader ends a name at an escaped NUL).
    EXPECT_EQ(settings()->getIntegerForKey("sav_matches_won_1", 0), 50);
    int oddRank = 0;
    for (int r = 1; r <= 25; ++r) {
        const std::string name = settings()->getStringForKey(
            SettingsKeys::settingsKey("sav_name_matches_won_%d", r).c_str(), "");
        EXPECT_TRUE(AccountName::isUsableUserName(name)) << r;
        if (!oddRank && name.find(" <&>\"%s") != std::string::npos) oddRank = r;
    }
    ASSERT_GT(oddRank, 0);
    enterHub();
    hub()->actionRecord(nullptr);
    tap("leaderboardsTab");  // the rows draw without trouble
    EXPECT_NE(rowText(100 + oddRank).find("<&>\"%s: "), std::string::npos);
}
