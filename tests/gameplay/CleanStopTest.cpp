// A whole single-player stop played by the bot: the clocks, the end, the unlock, the records,
// the save and the results reveal.
#include <cmath>
#include <limits>

#include "StopFixture.h"
#include "results/iphoneResults.h"

using namespace tvo;

TEST_F(StopFixture, CleanSinglePlayerStopRunsEveryClockAndRecordsIt) {
    ASSERT_NE(requestStop(), nullptr);
    const runtime::StopBotReport report = playBot();
    ASSERT_TRUE(report.finished);
    iphoneInGame* g = game();
    ASSERT_NE(g, nullptr);

    EXPECT_FALSE(g->bMistakeMade);
    EXPECT_FALSE(g->bTimedOut);
    EXPECT_FLOAT_EQ(g->totalTime, g->rightSideTime + g->leftSideTime);
    for (float t : {g->rightSideTime, g->leftSideTime, g->reactionTime, g->jackTime, g->tiresTime, g->fuelTime})
        EXPECT_GT(t, 0.0f);
    EXPECT_EQ(g->looseNuts, 0);
    EXPECT_EQ(g->cansDone, 2);
    for (auto s : report.steps) std::printf("%s\n", s.c_str());
    std::printf("total %.3f right %.3f left %.3f\n", g->totalTime, g->rightSideTime, g->leftSideTime);
}
