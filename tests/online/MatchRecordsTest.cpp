// What the device keeps about its matches between runs: a round waiting for the service and the
// completed matches already counted, both read back from a settings file that may be damaged; and
// how match screens print times.

#include <gtest/gtest.h>

#include <string>

#include "online/CountedMatches.h"
#include "online/MatchTimeText.h"
#include "online/PendingRound.h"

namespace {
PendingRound sample() {
    PendingRound p;
    p.gameId = "ABCDEFGHIJ";
    p.player = "ann";
    p.turn = 2;
    p.round.totalTime = 12.3f;
    p.round.looseNuts = 2;
    const float sections[PlayedRound::kSectionCount] = {0.4f, 5.5f, 4.1f, 1.2f, 0.6f, 0.5f};
    for (int i = 0; i < PlayedRound::kSectionCount; ++i) p.round.sectionTimes[i] = sections[i];
    p.round.detail = "0.400000;5.500000;4.100000;1.200000;0.600000;0.500000";
    return p;
}
}  // namespace

TEST(PendingRoundTest, AStoredRoundReadsBackAsTheSameRound) {
    const PendingRound before = sample();
    const std::optional<PendingRound> after = PendingRound::parse(before.serialise());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->gameId, before.gameId);
    EXPECT_EQ(after->player, before.player);
    EXPECT_EQ(after->turn, 2);
    EXPECT_EQ(after->round.totalTime, before.round.totalTime) << "the total must be exactly the one played";
    EXPECT_EQ(after->round.looseNuts, 2);
    EXPECT_EQ(after->round.detail, before.round.detail);
}

TEST(PendingRoundTest, DamagedTextIsNoRound) {
    std::string text = sample().serialise();
    const std::string cases[] = {
        "",
        "ABCDEFGHIJ",
        text + "|1",                                // a field too many
        text.substr(0, text.rfind('|')),            // one too few
        "|ann|2|12.3|2|0|0|0|0|0|0",                // no game id
        "ABCDEFGHIJ||2|12.3|2|0|0|0|0|0|0",         // no player
        "ABCDEFGHIJ|ann|4|12.3|2|0|0|0|0|0|0",      // no such round
        "ABCDEFGHIJ|ann|1.5|12.3|2|0|0|0|0|0|0",    // half a round
        "ABCDEFGHIJ|ann|2|0|2|0|0|0|0|0|0",         // no time played
        "ABCDEFGHIJ|ann|2|nan|2|0|0|0|0|0|0",       // not a time
        "ABCDEFGHIJ|ann|2|12.3|-1|0|0|0|0|0|0",     // negative nuts
        "ABCDEFGHIJ|ann|2|12.3|2|0|0|0|0|0|x",      // a section that is not a number
        "ABCDEFGHIJ|ann|2|12.3|2|0|0|0|0|0|1e300",  // a section out of range
    };
    for (const std::string& c : cases) EXPECT_FALSE(PendingRound::parse(c)) << c;
}

TEST(CountedMatchesTest, IdsAreCountedOnceAndOnlyListedOnesAreKept) {
    CountedMatches counted = CountedMatches::parse("AAAAAAAAAA,,BBBBBBBBBB,AAAAAAAAAA");
    EXPECT_EQ(counted.ids(), (std::vector<std::string>{"AAAAAAAAAA", "BBBBBBBBBB"}));
    EXPECT_FALSE(counted.add("BBBBBBBBBB"));
    EXPECT_FALSE(counted.add("")) << "an empty id is no match";
    EXPECT_FALSE(counted.add("X,Y")) << "an id that would read back as two";
    EXPECT_TRUE(counted.add("CCCCCCCCCC"));
    counted.keepOnly({"CCCCCCCCCC", "AAAAAAAAAA", "DDDDDDDDDD"});
    EXPECT_EQ(CountedMatches::parse(counted.serialise()).ids(), (std::vector<std::string>{"AAAAAAAAAA", "CCCCCCCCCC"}));
}

TEST(MatchTimeTextTest, TimesReadAsTheClockShowsThem) {
    const std::pair<float, const char*> cases[] = {
        {12.3f, "12.300"},
        {0.0f, "0.000"},
        {59.9994f, "59.999"},
        {60.0f, "1:00.000"},
        {65.3f, "1:05.300"},
        {123.456f, "2:03.456"},
        {59.9996f, "1:00.000"} /* rounds up to the minute */,
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(matchTimeText(seconds), text) << seconds;
}
