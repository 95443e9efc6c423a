// Top lists: one best score per user and list, the list's order, ties by the earlier post, 100 at most.
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Scores = Service;

// Keeps the reply's order, which is what the tests compare. No "scores" member gives an empty
// vector, but each entry must have a "score", since its value is read without a check.
std::vector<std::pair<std::string, double>> ranking(const Reply& r) {
    std::vector<std::pair<std::string, double>> out;
    const cJSON* scores = cJSON_GetObjectItemCaseSensitive(r.json(), "scores");
    for (const cJSON* s = scores ? scores->child : nullptr; s; s = s->next)
        out.emplace_back(jsonString(s, "user"), cJSON_GetObjectItem(s, "score")->valuedouble);
    return out;
}

// std::to_string writes six decimals, so 12.5 is sent as the JSON number 12.500000.
std::string post(const std::string& user, double score) {
    return R"({"user":")" + user + R"(","score":)" + std::to_string(score) + "}";
}

TEST_P(Scores, EachListKeepsTheBestScorePerUserInItsOrder) {
    auto a = player("ann");
    auto b = player("ben");
    auto c = player("cat");
    // Has to come before the posts below, which fill this list.
    EXPECT_EQ(a->call("GET", "/v1/scores/fastest_pitstop").status, 404) << "an empty list";
    // The array order is the posting order, which decides ties: ann's 12.5 goes in before cat's.
    struct Post {
        TestClient* who;
        const char* user;
        double score;
    } posts[] = {{a.get(), "ann", 12.5},
                 {b.get(), "ben", 11.0},
                 {c.get(), "cat", 12.5},
                 {a.get(), "ann", 14.0},
                 {b.get(), "ben", 10.5}};
    // Both lists get the same five posts, so only a list's direction explains the different
    // rankings: 10.5 replaces ben's 11 in the first and is ignored in the second.
    for (const char* list : {"fastest_pitstop", "matches_won"}) {
        for (const Post& p : posts)
            ASSERT_EQ(p.who->call("POST", std::string("/v1/scores/") + list, post(p.user, p.score)).status, 200);
    }
    using Ranking = std::vector<std::pair<std::string, double>>;
    // Lower is better; ann and cat tie at 12.5 and ann posted first.
    EXPECT_EQ(ranking(a->call("GET", "/v1/scores/fastest_pitstop")),
              (Ranking{{"ben", 10.5}, {"ann", 12.5}, {"cat", 12.5}}));
    // Higher is better: ann's 14 replaces her 12.5, and the tie breaker is the post of the kept score.
    EXPECT_EQ(ranking(a->call("GET", "/v1/scores/matches_won")),
              (Ranking{{"ann", 14.0}, {"cat", 12.5}, {"ben", 11.0}}));
    Reply kept = a->call("POST", "/v1/scores/fastest_pitstop", post("ann", 99));
    EXPECT_EQ(ranking(kept), (Ranking{{"ann", 12.5}})) << "a worse score keeps the better one";
}

TEST_P(Scores, AScoreIsPostedOnlyForTheCaller) {
    auto a = player("ann");
    // ben must exist, so that the 403 is about posting for someone else and not about an unknown
    // user.
    player("ben");
    EXPECT_EQ(a->call("POST", "/v1/scores/matches_won", post("ben", 5)).status, 403);
    EXPECT_EQ(a->call("POST", "/v1/scores/matches_won", R"({"user":"ann","score":"5"})").status, 400);
    // Still 404, so neither refused post was stored.
    EXPECT_EQ(a->call("GET", "/v1/scores/matches_won").status, 404);
}

TEST_P(Scores, AtMost100Entries) {
    auto me = player("me");
    // User i posts 100 - i, so u0 has 100 and u104, the last, has -4. Lower is better here, so the
    // final post must come first although 100 users had posted before it.
    for (int i = 0; i < 105; ++i) {
        auto p = player("u" + std::to_string(i));
        ASSERT_EQ(p->call("POST", "/v1/scores/best_match_avg", post("u" + std::to_string(i), 100 - i)).status, 200);
    }
    auto r = ranking(me->call("GET", "/v1/scores/best_match_avg"));
    ASSERT_EQ(r.size(), 100u);
    EXPECT_EQ(r.front(), (std::pair<std::string, double>{"u104", -4}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Scores, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
