// The three trouble makers in play, and the 300-second time limit.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "results/iphoneResults.h"
#include "support/StopFixture.h"

using namespace tvo;

namespace {
// Matches whole step texts word for word, so a step reworded in the bot's report counts as 0 here.
int countSteps(const runtime::StopBotReport& report, const std::string& step) {
    return static_cast<int>(std::count(report.steps.begin(), report.steps.end(), step));
}
}  // namespace

// Declared ahead because the case struct holds a pointer to one of its methods, while the class
// itself takes the struct as its parameter type.
class TroubleTest;

// One trouble-maker case: the trouble maker armed before an online stop is requested, and what the
// case then plays and checks.
struct TroubleCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores only, as GoogleTest demands.
    const char* name;
    // Selects the shared flag that InPlay sets to true before it requests the stop.
    bool ZUV_SharedClass::*trouble;
    // Runs once the stop scene is built but before the car has parked; a case that needs running
    // clocks waits for them itself.
    void (TroubleTest::*play)();
};

// GoogleTest finds this overload by argument type and prints the case's name in messages instead
// of the struct's raw bytes.
void PrintTo(const TroubleCase& c, std::ostream* out) { *out << c.name; }

// StopFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. The case methods are public so that the table
// outside the class can take their addresses.
class TroubleTest : public StopFixture, public ::testing::WithParamInterface<TroubleCase> {
public:
    // Follows the dust through one right side: it appears by the time the car parks, outlives the
    // warning sign, which goes at the full lift, and is gone after the turn. The flag is still set
    // once the scene is built and is cleared by the time the clocks run.
    void brakeDustCoversTheRightWheelUntilTheTurn() {
        EXPECT_TRUE(shared()->bBrakeDustActive) << "armed until the stop starts";
        parkCar();
        EXPECT_FALSE(shared()->bBrakeDustActive);
        Node* dust = game()->getChildByTag(iphoneInGame::kBrakeDustTag);
        ASSERT_NE(dust, nullptr);
        EXPECT_FLOAT_EQ(dust->getPositionX(), game()->carLayer->getRightTirePosition().x);
        // A higher z order than the nut draws the dust over it, which is what makes it cover the
        // wheel.
        EXPECT_GT(dust->getZOrder(), game()->findTask(kTaskLugNut, 0)->getZOrder());
        ASSERT_NE(game()->getChildByTag(iphoneInGame::kTroubleSignTag), nullptr);

        runtime::StopBot bot(*host, stepByStep());
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
        ASSERT_TRUE(bot.pumpJack());
        EXPECT_EQ(game()->getChildByTag(iphoneInGame::kTroubleSignTag), nullptr) << "sign goes at the full lift";
        EXPECT_NE(game()->getChildByTag(iphoneInGame::kBrakeDustTag), nullptr) << "dust stays";
        host->advance(3.0);
        EXPECT_NEAR(dust->getScale(), 4.2f, 1e-4);
        ASSERT_TRUE(bot.fitTire());
        ASSERT_TRUE(bot.setGunMode(true));
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
        ASSERT_TRUE(bot.tapDropJack(false));
        host->advance(1.5);
        ASSERT_TRUE(game()->bLeftSide);
        EXPECT_EQ(game()->getChildByTag(iphoneInGame::kBrakeDustTag), nullptr);
    }

    void theJackDropsOnceAfterTheFirstFullLift() {
        runtime::StopBotOptions options;
        options.online = true;
        const runtime::StopBotReport report = playBot(options);
        ASSERT_TRUE(report.finished) << report.error;
        EXPECT_EQ(countSteps(report, "the car fell off the jack"), 1);
        // The right side takes two pumps, as the car falls after the first, and the left side one:
        // 2 + 1 = 3. A second fall would raise this count.
        EXPECT_EQ(countSteps(report, "pumped the jack"), 3) << "twice on the right, once on the left";
        EXPECT_FALSE(shared()->bJackDropActive);
    }

    // Traces the fall from the full lift: at 0 s the jack's clock is stopped and the wheel still
    // held, by 0.5 s the jack is active again at its home position with its clock running, and by
    // 1.5 s the car's lift is back to 0. The second pump then frees the wheel, since the trouble
    // maker fires once.
    void theJackDropPutsTheJackBackAndRestartsItsClock() {
        parkCar();
        runtime::StopBot bot(*host, stepByStep());
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
        ASSERT_TRUE(bot.pumpJack());
        iphonePitTasks* jack = game()->findTask(kTaskJack);
        EXPECT_FALSE(game()->bTireFree) << "the trouble maker fires instead of freeing the wheel";
        EXPECT_FALSE(game()->bJackTiming);
        host->advance(0.5);
        EXPECT_EQ(jack->taskState, iphonePitTasks::kStateActive);
        EXPECT_TRUE(game()->bJackTiming);
        EXPECT_EQ(jack->getPosition(), jack->homePos);
        ASSERT_NE(game()->getChildByTag(iphoneInGame::kTroubleSignTag), nullptr);
        host->advance(1.0);
        EXPECT_NEAR(game()->carLayer->getLiftValueOfCar(), 0.0f, 1e-3);
        ASSERT_TRUE(bot.pumpJack());
        EXPECT_TRUE(game()->bTireFree);
        EXPECT_EQ(game()->getChildByTag(iphoneInGame::kTroubleSignTag), nullptr);
    }

    // Covers the short gap between the full lift and the fall. Nuts 0 to 3 come off first and nut
    // 4 stays on, so the lift completes with a nut left; taking that nut off inside the gap must
    // not free the wheel. After the fall the wheel stays held until a second pump, although the
    // nuts are already off.
    void theLastNutOffWhileTheJackIsAboutToDropDoesNotFreeTheWheel() {
        parkCar();
        runtime::StopBot bot(*host, stepByStep());
        for (int i = 0; i < 4; ++i) {
            tap(game()->findTask(kTaskLugNut, i)->getPosition());
            ASSERT_TRUE(game()->findTask(kTaskLugNut, i)->isDone()) << i;
        }
        ASSERT_TRUE(bot.pumpJack());
        iphonePitTasks* loose = game()->findTask(kTaskLugNut, 4);
        ASSERT_FALSE(loose->isDone());
        // The jack is done and the car still up; it falls 0.5 s after the full lift.
        tap(loose->getPosition());
        ASSERT_TRUE(loose->isDone());
        EXPECT_FALSE(game()->bTireFree) << "the car is about to fall off the jack";
        host->advance(1.5);
        EXPECT_NEAR(game()->carLayer->getLiftValueOfCar(), 0.0f, 1e-3);
        EXPECT_FALSE(game()->bTireFree) << "the car is down";
        // The bot is expected to fail here; the same call succeeds below once the car is lifted
        // again.
        EXPECT_FALSE(bot.fitTire()) << "no new tire on a car that stands on its wheels";
        EXPECT_FALSE(game()->findTask(kTaskNewTire)->isDone());
        ASSERT_TRUE(bot.pumpJack());
        EXPECT_TRUE(game()->bTireFree);
        // 30 is the lift value of a fully raised car, against 0 when it stands on its wheels.
        EXPECT_NEAR(game()->carLayer->getLiftValueOfCar(), 30.0f, 1e-3);
        ASSERT_TRUE(bot.fitTire()) << bot.report().error;
    }

    // With the windshield dirty, the left drop leaves the stop running and the finished wipe ends
    // it. Unlike the brake dust flag, this one is already cleared when the scene is built, so it
    // is checked before the car parks.
    void theDirtyWindshieldKeepsTheClockRunningUntilWipedAndNeverGetsDirtier() {
        EXPECT_FALSE(shared()->bTearOffActive) << "used when the stop is built";
        EXPECT_FALSE(game()->bWindshieldClean);
        EXPECT_NE(std::find(game()->tasks.begin(), game()->tasks.end(), game()->windshieldLayer->wiper),
                  game()->tasks.end());

        runtime::StopBotOptions options;
        options.online = true;
        // InPlay has already requested the stop, so the bot must join that one, and it must not
        // wait for an end that the steps below bring about themselves.
        options.startStop = false;
        options.waitForEnd = false;
        runtime::StopBot bot(*host, options);
        ASSERT_TRUE(bot.waitForStart());
        // Play both sides by hand up to the left drop.
        ASSERT_TRUE(bot.pourGasIfReady(false));
        workBothSides(bot);
        iphoneInGame* g = game();
        EXPECT_TRUE(g->bPitStarted) << "the left drop does not end the stop while the windshield is dirty";
        EXPECT_TRUE(g->windshieldLayer->isVisible());
        iphonePitTasks* wiper = g->windshieldLayer->wiper;
        EXPECT_TRUE(wiper->isVisible());
        const float before = g->totalTime;
        host->advance(1.0);
        // One second of play must add more than 0.9 s; the slack allows for frame steps.
        EXPECT_GT(g->totalTime, before + 0.9f);
        EXPECT_FALSE(g->carLayer->hasLeft());

        // Half a stroke left, then back to the right: the dirt shrinks and never grows.
        ProgressTimer* dirt = g->windshieldLayer->windshieldDirt;
        const Vec2 grab = wiper->getPosition();
        host->touchDown(1, grab);
        host->stepFrames(1);
        host->touchMove(1, grab + Vec2(-150, -40));
        host->stepFrames(1);
        const float halfway = dirt->getPercentage();
        EXPECT_LT(halfway, 100.0f);
        // Moves the finger 100 points back to the right of the previous drag while it is still
        // down, so the same touch tries to undo part of the stroke.
        host->touchMove(1, grab + Vec2(-50, -40));
        host->stepFrames(1);
        EXPECT_FLOAT_EQ(dirt->getPercentage(), halfway);
        // The finger is lifted before the bot wipes, so that two touches do not hold the wiper at
        // once.
        host->touchUp(1, grab + Vec2(-50, -40));
        host->stepFrames(1);

        ASSERT_TRUE(bot.wipeWindshield()) << bot.report().error;
        EXPECT_FALSE(g->bPitStarted);
        EXPECT_TRUE(g->bWindshieldClean);
        EXPECT_FLOAT_EQ(dirt->getPercentage(), 0.0f);
        const float stopped = g->totalTime;
        host->advance(3.0);
        // The scene may have been replaced during these 3 seconds, so the game is looked up again
        // and tested for null before its time is read; the old pointer is not used. If the scene
        // is still there, its clock must not have moved.
        EXPECT_TRUE(game() == nullptr || game()->totalTime == stopped);
        EXPECT_FLOAT_EQ(settings()->getFloatForKey(SettingsKeys::kTotalTime), stopped);
    }

    // Compares the layout first and then what was really drawn. The layer is shown by hand, and
    // one frame is stepped so that the draw list holds it. World boxes are used so that the
    // comparison does not depend on each node's parent.
    void theDirtIsDrawnOnceOverTheGlassAndNowhereElse() {
        iphoneWindshieldLayer* layer = game()->windshieldLayer;
        layer->setVisible(true);
        host->stepFrames(1);
        const Rect glass = layer->windshieldClean->worldBoundingBox();
        const Rect dirt = layer->windshieldDirtSprite->worldBoundingBox();
        EXPECT_FLOAT_EQ(dirt.getMinX(), glass.getMinX());
        EXPECT_FLOAT_EQ(dirt.getMinY(), glass.getMinY());
        EXPECT_FLOAT_EQ(dirt.size.width, glass.size.width);
        EXPECT_FLOAT_EQ(dirt.size.height, glass.size.height);
        // Every drawn piece of the dirt picture (its quad, cut by its clip rectangle) stays inside the glass.
        int dirtQuads = 0;
        for (const DrawQuad& q : Director::getInstance()->getDrawList().quads()) {
            // Either the sprite or the progress timer may draw the dirt, so quads from both nodes
            // are checked.
            if (q.node != layer->windshieldDirtSprite && q.node != layer->windshieldDirt) continue;
            ++dirtQuads;
            // Starts as an empty box at the first corner and grows to take in each corner.
            // Starting from a default box would wrongly pull the origin into the result.
            Rect drawn(q.corners[0], Size());
            for (const Vec2& c : q.corners) drawn = drawn.unionWith(Rect(c, Size()));
            if (q.clipped) drawn = drawn.intersection(q.clip);
            EXPECT_GE(drawn.getMinX(), glass.getMinX() - 0.01f);
            EXPECT_GE(drawn.getMinY(), glass.getMinY() - 0.01f);
            EXPECT_LE(drawn.getMaxX(), glass.getMaxX() + 0.01f);
            EXPECT_LE(drawn.getMaxY(), glass.getMaxY() + 0.01f);
        }
        // Without this the loop would also pass when no dirt was drawn at all.
        EXPECT_GE(dirtQuads, 1);
    }

    // Calls the move method directly, without touches, to pin the limit exactly: 16 points below
    // the end the wiper stays put, while at 15 it jumps to the requested point. Both drags aim 60
    // points right of the end, so the stroke is not completed.
    void aWiperPushedPastTheEndOfItsStrokeStopsFollowing() {
        iphoneInGame* g = game();
        g->windshieldLayer->setVisible(true);
        iphonePitTasks* wiper = g->windshieldLayer->wiper;
        const Vec2 end = g->windshieldLayer->wiperEnd();
        // Below the end by more than 15 points: the next drag does nothing.
        wiper->setPosition(end.x + 60, end.y - 16);
        g->doMoveWiperToPoint(wiper, end + Vec2(60, 10));
        EXPECT_EQ(wiper->getPosition(), Vec2(end.x + 60, end.y - 16));
        // 15 points below still follows.
        wiper->setPosition(end.x + 60, end.y - 15);
        g->doMoveWiperToPoint(wiper, end + Vec2(60, 10));
        EXPECT_EQ(wiper->getPosition(), end + Vec2(60, 10));
        EXPECT_FALSE(wiper->isDone());
    }

    // The dirt left is (x - B.x) / (A.x - B.x) of the stroke, A = (394, 263) and B = (74, 169) on
    // this wide window, plus one point; the wiper rests right of A, so the first part of a stroke
    // cleans nothing. One drag after another, the dirt never grows.
    void theDirtShrinksWithTheStrokeFromItsUpperEndToItsLowerEnd() {
        iphoneInGame* g = game();
        g->windshieldLayer->setVisible(true);
        iphonePitTasks* wiper = g->windshieldLayer->wiper;
        // The percentages below hold for this layout only, so a different rest position stops the
        // case here.
        ASSERT_EQ(wiper->getPosition(), Vec2(450, 263));
        ProgressTimer* dirt = g->windshieldLayer->windshieldDirt;
        struct Case {
            float x;
            float dirtAfter;
        };
        // The order matters, as each drag starts from the dirt the last one left. At x 362 the
        // rest is (362 - 74) / 320 = 90 %, plus one gives 91; at 234 it is 160 / 320 = 50 %,
        // giving 51. Going back to 330 would give 81, but the lower 51 is kept.
        const Case cases[] = {
            {420, 100},  // right of A: beyond the stroke, nothing cleaned
            {394, 100},  // at A: 100 % of the stroke left, not below the dirt shown
            {362, 91},   // 90 % left
            {234, 51},   // half way
            {330, 51},   // back to the right: no dirtier
        };
        for (const Case& c : cases) {
            g->doMoveWiperToPoint(wiper, Vec2(c.x, 263));
            EXPECT_NEAR(dirt->getPercentage(), c.dirtAfter, 1e-3) << "wiper dragged to x " << c.x;
        }
        EXPECT_FALSE(wiper->isDone());
    }
};

// Each row becomes one test, and a case method without a row never runs. The flag in a row must be
// the trouble maker its method expects. The table stands after the class because it needs the
// addresses of its methods.
const TroubleCase kTroubleCases[] = {
    {"BrakeDustCoversTheRightWheelUntilTheTurn", &ZUV_SharedClass::bBrakeDustActive,
     &TroubleTest::brakeDustCoversTheRightWheelUntilTheTurn},
    {"TheJackDropsOnceAfterTheFirstFullLift", &ZUV_SharedClass::bJackDropActive,
     &TroubleTest::theJackDropsOnceAfterTheFirstFullLift},
    {"TheJackDropPutsTheJackBackAndRestartsItsClock", &ZUV_SharedClass::bJackDropActive,
     &TroubleTest::theJackDropPutsTheJackBackAndRestartsItsClock},
    {"TheLastNutOffWhileTheJackIsAboutToDropDoesNotFreeTheWheel", &ZUV_SharedClass::bJackDropActive,
     &TroubleTest::theLastNutOffWhileTheJackIsAboutToDropDoesNotFreeTheWheel},
    {"TheDirtyWindshieldKeepsTheClockRunningUntilWipedAndNeverGetsDirtier", &ZUV_SharedClass::bTearOffActive,
     &TroubleTest::theDirtyWindshieldKeepsTheClockRunningUntilWipedAndNeverGetsDirtier},
    {"TheDirtIsDrawnOnceOverTheGlassAndNowhereElse", &ZUV_SharedClass::bTearOffActive,
     &TroubleTest::theDirtIsDrawnOnceOverTheGlassAndNowhereElse},
    {"AWiperPushedPastTheEndOfItsStrokeStopsFollowing", &ZUV_SharedClass::bTearOffActive,
     &TroubleTest::aWiperPushedPastTheEndOfItsStrokeStopsFollowing},
    {"TheDirtShrinksWithTheStrokeFromItsUpperEndToItsLowerEnd", &ZUV_SharedClass::bTearOffActive,
     &TroubleTest::theDirtShrinksWithTheStrokeFromItsUpperEndToItsLowerEnd},
};

// Every case: its trouble maker armed, an online stop requested as the match screen does.
TEST_P(TroubleTest, InPlay) {
    const TroubleCase& c = GetParam();
    // Must come before the request: the windshield flag is used up while the scene is being built,
    // so arming it later would leave a plain stop.
    shared()->*c.trouble = true;
    // The request gives null if no scene appears within 400 frames; stopping here keeps the case
    // from using a missing game.
    ASSERT_NE(requestStop(true), nullptr);
    (this->*c.play)();
}

// The full names read Cases/TroubleTest.InPlay/ followed by the row's name, which lets a filter
// pick a single case.
INSTANTIATE_TEST_SUITE_P(Cases, TroubleTest, ::testing::ValuesIn(kTroubleCases),
                         [](const ::testing::TestParamInfo<TroubleCase>& info) {
                             return std::string(info.param.name);
                         });

// Adds nothing to the fixture but gives the limit tests a suite name of their own.
class TimeLimitTest : public StopFixture {};

TEST_F(TimeLimitTest, ASinglePlayerStopEndsAt300SecondsWithoutARecordAndStillShowsResults) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    iphoneInGame* g = game();
    // The clock starts at parking, so 299.9 s is just short of the limit and the next 0.2 s takes
    // it to about 300.1 s.
    host->advance(299.9);
    EXPECT_TRUE(g->bPitStarted);
    host->advance(0.2);
    EXPECT_TRUE(g->bTimedOut);
    EXPECT_FALSE(g->bPitStarted);
    // The total is not cut back to 300; it keeps the frame time that carried it past the limit.
    EXPECT_GT(g->totalTime, 300.0f);
    auto* results = dynamic_cast<iphoneResults*>(g->resultsLayer);
    ASSERT_NE(results, nullptr);
    host->advance(1.5);
    EXPECT_TRUE(results->isRevealed());
    // Infinity stands for no best time yet, so a timed-out stop that wrote its time would put a
    // finite number here. The component times below follow the same rule.
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
    for (float best : shared()->maComponentTimes) EXPECT_TRUE(std::isinf(best));
    for (int car : shared()->maUnlockedcars) EXPECT_NE(car, 3);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

// Unlike the single-player stop, the online round leaves the pit stop scene at the limit, so the
// results are read from the settings and shared state instead of the game. The total time is
// saved, yet the personal best stays at infinity.
TEST_F(TimeLimitTest, AnOnlineRoundAtTheLimitStillWritesItsTimesAndGoesToTheHub) {
    ASSERT_NE(requestStop(true), nullptr);
    parkCar();
    host->advance(300.1);
    EXPECT_EQ(game(), nullptr);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard));
    EXPECT_GT(settings()->getFloatForKey(SettingsKeys::kTotalTime), 300.0f);
    EXPECT_EQ(shared()->nNextScene, 1);
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
}
