// The record rules of a finished normal stop: where a total goes in the 25 kept totals, which
// section times become bests, and that the save happens even when nothing changed (but not for
// a stop that timed out).
#include <cmath>
#include <limits>
#include <vector>

#include "support/StopFixture.h"

using namespace tvo;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// 10, 11, ..., 34: a full list of kept totals.
std::vector<float> fullList() {
    std::vector<float> list;
    for (int i = 0; i < ZUV_SharedClass::kPitStopTimes; ++i) list.push_back(10.0f + static_cast<float>(i));
    return list;
}

}  // namespace

class BestListTest : public StopFixture {
protected:
    // A parked single-player stop whose records are checked with the given total.
    void checkWithTotal(const std::vector<float>& kept, float total, bool timedOut = false) {
        apptest::freshProcess();
        for (int i = 0; i < ZUV_SharedClass::kPitStopTimes; ++i) shared()->maPitStopTimes[i] = kept[i];
        iphoneInGame* g = game();
        g->totalTime = total;
        g->bTimedOut = timedOut;
        g->checkScores();
    }
    std::vector<float> keptNow() const {
        return std::vector<float>(shared()->maPitStopTimes, shared()->maPitStopTimes + ZUV_SharedClass::kPitStopTimes);
    }
    // What a new process reads back from the save file: the first ten kept totals.
    std::vector<float> savedTotals() const {
        apptest::freshProcess();
        shared()->loadValuesFromSaveFile();
        return std::vector<float>(shared()->maPitStopTimes,
                                  shared()->maPitStopTimes + ZUV_SharedClass::kSavedPitStopTimes);
    }
};

TEST_F(BestListTest, ATotalGoesBehindEqualTimesAndTheLastFallsOff) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    const std::vector<float> kept = fullList();
    struct Case {
        float total;
        int slot;  // where it lands; -1: the list is unchanged
    };
    const Case cases[] = {
        {9.0f, 0},                 // a new best
        {12.0f, 3},                // equal to slot 2: stays behind it
        {12.5f, 3},  {34.0f, -1},  // equal to the last kept total: no room behind it
        {40.0f, -1},               // worse than all 25
    };
    for (const Case& c : cases) {
        checkWithTotal(kept, c.total);
        std::vector<float> want = kept;
        if (c.slot >= 0) {
            want.insert(want.begin() + c.slot, c.total);
            want.pop_back();
        }
        EXPECT_EQ(keptNow(), want) << "total " << c.total;
        // Saved also when nothing changed: the list existed only in memory before.
        EXPECT_EQ(savedTotals(), std::vector<float>(want.begin(), want.begin() + ZUV_SharedClass::kSavedPitStopTimes))
            << "total " << c.total;
    }
}

TEST_F(BestListTest, ATimedOutStopKeepsNothingAndSavesNothing) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    checkWithTotal(fullList(), 9.0f, true);
    EXPECT_EQ(keptNow(), fullList());
    for (float t : savedTotals()) EXPECT_TRUE(std::isinf(t));
}

TEST_F(BestListTest, OnlyLowerSectionTimesThatRanBecomeBests) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    apptest::freshProcess();
    // Order: right side, left side, tires, jack, fuel, reaction.
    const float bests[6] = {5, kInf, 5, 5, 5, 5};
    for (int i = 0; i < 6; ++i) shared()->maComponentTimes[i] = bests[i];
    iphoneInGame* g = game();
    g->rightSideTime = 4;  // lower: new best
    g->leftSideTime = -1;  // never ran: no record even against an unset best
    g->tiresTime = 6;      // higher: kept
    g->jackTime = 4.5f;    // lower
    g->fuelTime = 5;       // equal: kept
    g->reactionTime = -1;  // never ran
    g->totalTime = 20;
    g->checkScores();
    const float want[6] = {4, kInf, 5, 4.5f, 5, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shared()->maComponentTimes[i], want[i]) << "section " << i;
}
