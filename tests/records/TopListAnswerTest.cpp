// What a top-list answer does to the cache: reduction to one score per user, the order of each
// list with ties in the service's order, the 25 ranks written, and answers that change nothing.

#include <cmath>
#include <limits>

#include "RecordsFixture.h"
#include "cloud/CloudResponse.h"
#include "records/OwnRecords.h"
#include "records/TopListAnswer.h"
#include "records/TopListLayout.h"

namespace {

tvo::cloud::CloudResponse answer(const std::string& listName, std::vector<tvo::cloud::RankEntry> entries,
                                 long status = 200) {
    tvo::cloud::CloudResponse r;
    r.statusCode = status;
    r.listName = listName;
    r.rankings = std::move(entries);
    return r;
}

std::vector<std::string> namesOf(const std::vector<tvo::records::PlayerStat>& stats) {
    std::vector<std::string> out;
    for (const auto& s : stats) out.push_back(s.userName + "=" + std::to_string(int(std::lround(s.score * 10))));
    return out;
}

}  // namespace

class TopListAnswerTest : public RecordsFixture {};

// One table for the reduction and the order: the service's list, and the ranks it becomes (score x 10).
TEST_F(TopListAnswerTest, EntriesAreReducedPerUserAndOrderedKeepingTiesInTheServiceOrder) {
    struct Case {
        const char* list;
        std::vector<tvo::cloud::RankEntry> entries;
        std::vector<std::string> ranked;
    };
    const Case cases[] = {
        // A user twice: the later entry counts for a time list, the earlier one for wins.
        {"fastest_pitstop", {{"Al", 15.0}, {"Bo", 12.0}, {"Al", 11.0}}, {"Al=110", "Bo=120"}},
        {"matches_won", {{"Al", 3.0}, {"Bo", 5.0}, {"Al", 9.0}}, {"Bo=50", "Al=30"}},
        // Lowest first for times, highest first for wins, whatever order the service sent.
        {"best_match_avg", {{"Cy", 20.5}, {"Al", 10.25}, {"Bo", 15.0}}, {"Al=103", "Bo=150", "Cy=205"}},
        {"matches_won", {{"Cy", 1.0}, {"Al", 7.0}, {"Bo", 4.0}}, {"Al=70", "Bo=40", "Cy=10"}},
        // Equal scores keep the service's order (the earlier post first), in both directions.
        {"fastest_pitstop",
         {{"Zed", 12.0}, {"Amy", 12.0}, {"Mo", 11.0}, {"Bea", 12.0}},
         {"Mo=110", "Zed=120", "Amy=120", "Bea=120"}},
        {"matches_won", {{"Zed", 4.0}, {"Amy", 4.0}, {"Mo", 6.0}}, {"Mo=60", "Zed=40", "Amy=40"}},
        // For wins the user's first entry also decides the user's place among equal scores.
        {"matches_won", {{"Amy", 4.0}, {"Zed", 4.0}, {"Amy", 1.0}}, {"Amy=40", "Zed=40"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namesOf(tvo::records::rankedUsers(list(c.list), c.entries)), c.ranked) << c.list;
    }
}

TEST_F(TopListAnswerTest, TheFirst25AreCachedAndRanksBeyondTheAnswerKeepTheirEntries) {
    for (int r = 1; r <= 25; ++r) cache("fastest_pitstop", r, "old" + std::to_string(r), 100.0 + r);
    ASSERT_TRUE(
        tvo::records::cacheTopListAnswer(answer("fastest_pitstop", {{"Cy", 13.5}, {"Al", 11.25}, {"Bo", 12.0}})));
    EXPECT_EQ(cachedRanks("fastest_pitstop", 5),
              (std::vector<std::string>{"Al=11.250", "Bo=12.000", "Cy=13.500", "old4=104.000", "old5=105.000"}));

    std::vector<tvo::cloud::RankEntry> many;
    for (int i = 0; i < 40; ++i) many.push_back({"p" + std::to_string(i), double(40 - i)});
    ASSERT_TRUE(tvo::records::cacheTopListAnswer(answer("matches_won", many)));
    EXPECT_EQ(cached("matches_won", 1), "p0=40");
    EXPECT_EQ(cached("matches_won", 25), "p24=16");
    EXPECT_EQ(settings()->getStringForKey("sav_name_matches_won_26", "<unset>"), "<unset>");
}

TEST_F(TopListAnswerTest, AWinsScoreIsCachedTruncatedAsAnInteger) {
    ASSERT_TRUE(tvo::records::cacheTopListAnswer(answer("matches_won", {{"Al", 7.9}, {"Bo", 2.2}})));
    EXPECT_EQ(settings()->getIntegerForKey("sav_matches_won_1", -1), 7);
    EXPECT_EQ(settings()->getIntegerForKey("sav_matches_won_2", -1), 2);
}

TEST_F(TopListAnswerTest, AFailedOrForeignAnswerLeavesTheCacheAlone) {
    cache("best_match_avg", 1, "Keep", 20.0);
    EXPECT_FALSE(tvo::records::cacheTopListAnswer(answer("best_match_avg", {{"New", 1.0}}, 500)));
    EXPECT_FALSE(tvo::records::cacheTopListAnswer(answer("best_match_avg", {{"New", 1.0}}, 0)));
    EXPECT_FALSE(tvo::records::cacheTopListAnswer(answer("fastest_laps", {{"New", 1.0}})));
    EXPECT_EQ(cached("best_match_avg", 1), "Keep=20.000");
    EXPECT_EQ(cached("fastest_pitstop", 1), "-");
}

// Outside input: names the game cannot show and scores the cache cannot hold are skipped; the rest
// of the answer is taken. Thousands of entries with many duplicates are handled.
TEST_F(TopListAnswerTest, HostileEntriesAreSkippedAndTheRestIsTaken) {
    const double huge = 1e300;
    ASSERT_TRUE(tvo::records::cacheTopListAnswer(answer("matches_won", {{"", 50.0},
                                                                        {"Bad\nName", 40.0},
                                                                        {std::string(65, 'x'), 30.0},
                                                                        {"Over", huge},
                                                                        {"Neg", -huge},
                                                                        {"Ok \xF0\x9F\x8F\x81 <b>%s</b>", 3.0},
                                                                        {"Al", 2.0}})));
    EXPECT_EQ(cachedRanks("matches_won", 3),
              (std::vector<std::string>{"Ok \xF0\x9F\x8F\x81 <b>%s</b>=3", "Al=2", "-"}));
    ASSERT_TRUE(tvo::records::cacheTopListAnswer(
        answer("fastest_pitstop", {{"Over", huge}, {"Al", 9.5}, {"Inf", std::numeric_limits<double>::infinity()}})));
    EXPECT_EQ(cachedRanks("fastest_pitstop", 2), (std::vector<std::string>{"Al=9.500", "-"}));

    std::vector<tvo::cloud::RankEntry> flood;
    for (int i = 0; i < 5000; ++i) flood.push_back({"u" + std::to_string(i % 700), double(1 + i % 977)});
    ASSERT_TRUE(tvo::records::cacheTopListAnswer(answer("best_match_avg", flood)));
    // u0 posted 1.0 first and later 701, 425, ...: the last entry of each user counts.
    const std::vector<tvo::records::PlayerStat> ranked = tvo::records::rankedUsers(list("best_match_avg"), flood);
    EXPECT_EQ(ranked.size(), 700u);
    for (size_t i = 1; i < ranked.size(); ++i) ASSERT_LE(ranked[i - 1].score, ranked[i].score);
    EXPECT_EQ(
        cached("best_match_avg", 1), ranked[0].userName + "=" + [&] {
            char b[32];
            std::snprintf(b, sizeof b, "%.3f", ranked[0].score);
            return std::string(b);
        }());
}

// Own statistics with their formats; the win percentage only counts when matches were played.
TEST_F(TopListAnswerTest, OwnRecordsTexts) {
    const auto texts = [] {
        const tvo::records::OwnRecords own = tvo::records::OwnRecords::read();
        std::vector<std::string> out;
        for (int tag = 601; tag <= 607; ++tag) out.push_back(own.labelText(tag));
        return out;
    };
    settings()->deleteValueForKey(SettingsKeys::kUserName);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0 ", "0 ", "0.00 % ", "0.000 ", "0 ", "0.000 ", "Player"}));

    settings()->setIntegerForKey(SettingsKeys::kMatchesWon, 3);
    EXPECT_EQ(texts()[2], "0.00 % ") << "no match counted yet";
    settings()->setIntegerForKey(SettingsKeys::kMatchesWon, 1);
    settings()->setIntegerForKey(SettingsKeys::kAllMatches, 4);
    settings()->setIntegerForKey(SettingsKeys::kPistopMade, 12);
    settings()->setFloatForKey(SettingsKeys::kFastestPitstop, 11.25f);
    settings()->setIntegerForKey(SettingsKeys::kWinStreak, 2);
    settings()->setFloatForKey(SettingsKeys::kBestMatchAvg, 13.5f);
    settings()->setStringForKey(SettingsKeys::kUserName, "Al");
    EXPECT_EQ(texts(), (std::vector<std::string>{"12 ", "1 ", "25.00 % ", "11.250 ", "2 ", "13.500 ", "Al"}));
}

// Row geometry: 22 points per rank whether present or not, each list 112 below the last present
// row of the one above with its header 60 below it.
TEST_F(TopListAnswerTest, RowsKeepTheirGapsAndEachListHangsUnderTheLastPresentRowAbove) {
    const tvo::Size win(568, 320);
    const float H = 320, pictureY = 160;
    std::array<std::array<bool, tvo::records::kRanks>, 3> present{};
    present[0][0] = present[0][1] = present[0][4] = true;  // ranks 1, 2 and 5 of the times
    present[1][0] = true;
    present[2][2] = true;
    const tvo::records::TopListLayout l = tvo::records::layoutTopLists(win, pictureY, present);
    const float first = 2.5f * H + 267;
    EXPECT_FLOAT_EQ(l.headerY[0], pictureY + 2.5f * H + 70);
    EXPECT_FLOAT_EQ(l.rowY[0][0], first);
    EXPECT_FLOAT_EQ(l.rowY[0][4], first - 4 * 22);  // rank 5: ranks 3 and 4 leave their gap
    const float F = l.rowY[0][4];
    EXPECT_FLOAT_EQ(l.headerY[1], F - 60);
    EXPECT_FLOAT_EQ(l.rowY[1][0], F - 112);
    const float A = l.rowY[1][0];
    EXPECT_FLOAT_EQ(l.headerY[2], A - 60);
    EXPECT_FLOAT_EQ(l.rowY[2][2], A - 112 - 2 * 22);
    EXPECT_FLOAT_EQ(l.contentSize.height, 70 + 3.5f * H);
    EXPECT_EQ(l.startOffset, tvo::Vec2(0, -2.5f * H - 70));
}

// An empty list takes one row's place, so the lists under it stay on the content and apart; full
// lists grow the content downward so their last rows can be scrolled to.
TEST_F(TopListAnswerTest, EmptyAndFullListsStayReachable) {
    const tvo::Size win(568, 320);
    std::array<std::array<bool, tvo::records::kRanks>, 3> present{};
    const tvo::records::TopListLayout empty = tvo::records::layoutTopLists(win, 160, present);
    EXPECT_GT(empty.headerY[1], 0);
    EXPECT_LT(empty.headerY[1], empty.headerY[0] - 36) << "below the first header, not on it";
    EXPECT_LT(empty.headerY[2], empty.headerY[1] - 36);

    for (auto& l : present) l.fill(true);
    const tvo::records::TopListLayout full = tvo::records::layoutTopLists(win, 160, present);
    const float lowest = full.rowY[2][tvo::records::kRanks - 1];
    EXPECT_GE(lowest, tvo::records::TopListLayout::kBottomMargin - 0.01f);
    EXPECT_FLOAT_EQ(full.rowY[0][0] - full.rowY[2][tvo::records::kRanks - 1], 2 * (24 * 22 + 112) + 24 * 22)
        << "the lists keep their spacing";
    // The start offset still shows the top of the content.
    EXPECT_FLOAT_EQ(full.startOffset.y, -(full.contentSize.height - win.height));
}
