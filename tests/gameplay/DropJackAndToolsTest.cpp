// The drop-jack rule on each side, single-player and online; the air gun's wrong-tool penalty;
// and the strict hit sizes and finger ownership of the touch handling.
#include <cmath>
#include <ostream>
#include <string>

#include "support/StopFixture.h"

using namespace tvo;

namespace {

// A button that does not exist counts as not shown, the same as a hidden one. The running stop is
// looked up afresh on each call, so one has to be in progress.
bool dropShown() {
    iphonePitTasks* button = tvo::runtime::StopBot::findPitStop()->findTask(kTaskDropJack);
    return button && button->isVisible();
}

// Loosens, lifts, fits the tire; leaves the nuts to tighten.
void workWheel(runtime::StopBot& bot) {
    // The second argument is how many nuts to leave undone; 0 works them all. An ASSERT in a
    // helper returns from the helper alone, so a caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
    ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
    ASSERT_TRUE(bot.fitTire()) << bot.report().error;
    // The gun ends in tighten mode, so a second wheel needs setGunMode(false) before this helper
    // is called again.
    ASSERT_TRUE(bot.setGunMode(true)) << bot.report().error;
}

}  // namespace

// Declared ahead because the case struct points to members of the fixture, while the fixture takes
// that struct as its parameter type.
class DropJackTest;

// One drop-jack case: the stop it plays and what it does on it, job by job, after the car parks.
struct DropJackCase {
    const char* name;
    bool online;
    bool dirtyWindshield;  // the wiper is one more job on the left side
    void (DropJackTest::*play)(runtime::StopBot& bot);
};

// GoogleTest finds this by the argument's type and prints the case name; otherwise it would dump
// the struct's bytes.
void PrintTo(const DropJackCase& c, std::ostream* out) { *out << c.name; }

// The jobs are public because the case table outside the class takes their addresses.
class DropJackTest : public StopFixture, public ::testing::WithParamInterface<DropJackCase> {
public:
    void rightSideNeedsEveryNutTightButNoGas(runtime::StopBot& bot) {
        workWheel(bot);
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 1));
        EXPECT_FALSE(dropShown()) << "one nut still loose";
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
        EXPECT_TRUE(dropShown());
        // No can has been poured when the button comes up, which is what separates the right side
        // from the left.
        EXPECT_EQ(game()->cansDone, 0);
        ASSERT_TRUE(bot.tapDropJack(false));
        EXPECT_FALSE(dropShown());
        EXPECT_EQ(game()->looseNuts, 0);
    }

    // A pour lasts between 4.0 and 5.1 seconds, which lets the button be looked at after the first
    // can, during the second and after it. The nuts are tight before the first pour, so gas alone
    // holds the button back.
    void leftSideWaitsForTheSecondCan(runtime::StopBot& bot) {
        workWheel(bot);
        ASSERT_NO_FATAL_FAILURE(dropAndTurn(bot));
        ASSERT_TRUE(bot.setGunMode(false));
        workWheel(bot);
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
        EXPECT_FALSE(dropShown()) << "no gas poured yet";
        ASSERT_TRUE(bot.pourGasIfReady(false));
        host->advance(5.1);
        EXPECT_EQ(game()->cansDone, 1);
        EXPECT_FALSE(dropShown()) << "one can is not enough";
        ASSERT_TRUE(bot.pourGasIfReady(false));
        host->advance(4.0);
        EXPECT_FALSE(dropShown()) << "the second can is still pouring";
        host->advance(1.1);
        EXPECT_EQ(game()->cansDone, 2);
        EXPECT_TRUE(dropShown());
    }

    // The cans are emptied before any wheel work, so fitting the tire is the last condition to be
    // met and the button can be tied to that one step.
    void onlineShowsWithLooseNutsOnceBothCansAndTheTireAreDone(runtime::StopBot& bot) {
        ASSERT_NO_FATAL_FAILURE(pourBothCans(bot));
        ASSERT_EQ(game()->cansDone, 2);
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
        ASSERT_TRUE(bot.pumpJack());
        EXPECT_FALSE(dropShown());
        ASSERT_TRUE(bot.fitTire());
        EXPECT_TRUE(dropShown()) << "online: gas done and tire on";
        ASSERT_TRUE(bot.tapDropJack(false));
        EXPECT_EQ(game()->looseNuts, 5);
    }

    void onlineTireWithoutGasShowsNoButtonOnEitherSide(runtime::StopBot& bot) {
        workWheel(bot);
        EXPECT_FALSE(dropShown()) << "right side: nuts loose, no gas";
        // With every nut tight the right side can be dropped without gas, online too; the missing
        // gas matters while nuts are loose.
        ASSERT_NO_FATAL_FAILURE(dropAndTurn(bot));
        ASSERT_TRUE(bot.setGunMode(false));
        workWheel(bot);
        EXPECT_FALSE(dropShown()) << "left side: nuts loose, no gas";
    }

    // Online with a dirty windshield: the car waits on the ground after the left drop; a nut
    // left loose can still be tapped then, and finishing it leaves only the wiper to do.
    void onlineNutTightenedAfterTheLeftDropDoesNotBringTheButtonBack(runtime::StopBot& bot) {
        workWheel(bot);
        ASSERT_NO_FATAL_FAILURE(dropAndTurn(bot));
        // Both cans have to be empty here, or the button would not show with one nut loose and the
        // drop below could not be tapped.
        ASSERT_NO_FATAL_FAILURE(pourBothCans(bot));
        ASSERT_TRUE(bot.setGunMode(false));
        workWheel(bot);
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 1));
        ASSERT_TRUE(bot.tapDropJack(true));
        EXPECT_EQ(game()->looseNuts, 1);
        host->advance(1.0);
        ASSERT_TRUE(game()->windshieldLayer->isVisible());
        ASSERT_NO_FATAL_FAILURE(tapTheLooseNut());
        EXPECT_FALSE(dropShown()) << "the jack is already down on this side";
        // The count is fixed at the drop: the nut tightened afterwards does not bring it down from
        // 1 to 0.
        EXPECT_EQ(game()->looseNuts, 1);
    }

    // The same jobs are done as in the online case that shows the button: both cans, the tire,
    // five nuts loose. The extra frames give the button time to appear if the rule let it.
    void singlePlayerNeverShowsTheButtonWithLooseNuts(runtime::StopBot& bot) {
        ASSERT_NO_FATAL_FAILURE(pourBothCans(bot));
        workWheel(bot);
        host->stepFrames(5);
        EXPECT_FALSE(dropShown());
    }

    // Single-player, so that only the wiper rule can show the button on the left side.
    void dirtyWindshieldWaitsUntilTheSecondCanHasPoured(runtime::StopBot& bot) {
        workWheel(bot);
        ASSERT_NO_FATAL_FAILURE(dropAndTurn(bot));
        ASSERT_TRUE(bot.setGunMode(false));
        workWheel(bot);
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 1));
        ASSERT_TRUE(bot.pourGasIfReady(false));
        host->advance(5.1);
        ASSERT_EQ(game()->cansDone, 1);
        ASSERT_TRUE(bot.pourGasIfReady(false));
        // Two frames are enough for the pour to start and leave nearly all of it to run. After 4.0
        // seconds more it is still going; the next 1.1 finish it.
        host->stepFrames(2);
        ASSERT_TRUE(game()->bPouring);
        // The last nut tightened while the second can pours: the pouring can is not done yet.
        ASSERT_NO_FATAL_FAILURE(tapTheLooseNut());
        EXPECT_FALSE(dropShown()) << "the second can is still pouring";
        host->advance(4.0);
        EXPECT_FALSE(dropShown()) << "the second can is still pouring";
        host->advance(1.1);
        ASSERT_EQ(game()->cansDone, 2);
        EXPECT_TRUE(dropShown()) << "only the wiper is left";
    }

protected:
    // The right side's nuts tightened and the jack dropped: the car turns to its left side.
    void dropAndTurn(runtime::StopBot& bot) {
        // Needs the gun in tighten mode, as workWheel leaves it. The last assert catches a turn
        // that takes longer than the 1.5 seconds allowed.
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
        ASSERT_TRUE(bot.tapDropJack(false));
        host->advance(1.5);  // the drop and the turn
        ASSERT_TRUE(game()->bLeftSide);
    }

    // Taps the one nut not yet done, by hand.
    void tapTheLooseNut() {
        // With several undone nuts the last in the list would be taken, so callers leave exactly
        // one. The gun must already be in tighten mode, or the tap would count as the wrong tool.
        iphonePitTasks* loose = nullptr;
        for (iphonePitTasks* nut : game()->tasksOfType(kTaskLugNut))
            if (!nut->isDone()) loose = nut;
        ASSERT_NE(loose, nullptr);
        tap(loose->getPosition());
        ASSERT_TRUE(loose->isDone());
    }
};

const DropJackCase kDropJackCases[] = {
    {"SinglePlayerRightSideNeedsEveryNutTightButNoGas", false, false,
     &DropJackTest::rightSideNeedsEveryNutTightButNoGas},
    {"SinglePlayerLeftSideWaitsForTheSecondCan", false, false, &DropJackTest::leftSideWaitsForTheSecondCan},
    {"OnlineTheButtonShowsWithLooseNutsOnceBothCansAndTheTireAreDone", true, false,
     &DropJackTest::onlineShowsWithLooseNutsOnceBothCansAndTheTireAreDone},
    {"OnlineFittingTheTireWithoutGasShowsNoButtonOnEitherSide", true, true,
     &DropJackTest::onlineTireWithoutGasShowsNoButtonOnEitherSide},
    {"OnlineANutTightenedAfterTheLeftDropDoesNotBringTheButtonBack", true, true,
     &DropJackTest::onlineNutTightenedAfterTheLeftDropDoesNotBringTheButtonBack},
    {"SinglePlayerNeverShowsTheButtonWithLooseNuts", false, false,
     &DropJackTest::singlePlayerNeverShowsTheButtonWithLooseNuts},
    {"WithADirtyWindshieldTheButtonWaitsUntilTheSecondCanHasPoured", false, true,
     &DropJackTest::dirtyWindshieldWaitsUntilTheSecondCanHasPoured},
};

// Every case: the stop requested as the hub does, the car parked, then the case's jobs.
TEST_P(DropJackTest, Rule) {
    const DropJackCase& c = GetParam();
    // Set before the stop is requested, so that the flag is already there when the stop is made.
    if (c.dirtyWindshield) shared()->bTearOffActive = true;
    ASSERT_NE(requestStop(c.online), nullptr);
    parkCar();
    runtime::StopBot bot(*host, stepByStep());
    (this->*c.play)(bot);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropJackTest, ::testing::ValuesIn(kDropJackCases),
                         [](const ::testing::TestParamInfo<DropJackCase>& info) {
                             // This becomes the last part of the test's name, so the names in the
                             // table must be unique and use just letters, digits and underscores.
                             return std::string(info.param.name);
                         });

class ToolTest : public StopFixture {
protected:
    void SetUp() override {
        StopFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use
        // game() without checking it.
        ASSERT_NE(requestStop(), nullptr);
        parkCar();
    }
    iphonePitTasks* nut(int i) { return game()->findTask(kTaskLugNut, i); }
    void tapTighten() { tap(centreOf(game()->tightenButton)); }
    void tapLoosen() { tap(centreOf(game()->loosenButton)); }
};

TEST_F(ToolTest, WrongToolTapsTurnNutsRedAndTheFifthShowsTheHintAndUnlocksCar10) {
    tapTighten();
    ASSERT_TRUE(game()->bTightenMode);
    for (int i = 0; i < 4; ++i) tap(nut(i)->getPosition());
    // A red nut tapped again in the wrong mode does not count twice.
    tap(nut(0)->getPosition());
    EXPECT_EQ(game()->wrongToolCount, 4);
    EXPECT_FALSE(game()->switchGunHint->isVisible());
    EXPECT_TRUE(game()->unlockedCarPictures().empty());
    EXPECT_EQ(nut(0)->taskState, iphonePitTasks::kStateWrongTool);
    EXPECT_NE(nut(0)->getTexture()->getPath().find("iphoneRedNut.png"), std::string::npos);
    EXPECT_TRUE(game()->bMistakeMade);

    tap(nut(4)->getPosition());
    EXPECT_EQ(game()->wrongToolCount, 5);
    EXPECT_TRUE(game()->switchGunHint->isVisible());
    ASSERT_EQ(game()->unlockedCarPictures().size(), 1u);
    EXPECT_EQ(game()->unlockedCarPictures()[0], "iphoneUnlockCar10.png");

    // Switching the gun hides the hint; a red nut comes off in the right mode.
    tapLoosen();
    EXPECT_FALSE(game()->switchGunHint->isVisible());
    tap(nut(0)->getPosition());
    EXPECT_TRUE(nut(0)->isDone());
    EXPECT_TRUE(game()->bTiresTiming);
}

TEST_F(ToolTest, TheAirGunSwitchesByButtonOrByTappingTheGun) {
    struct Case {
        const char* what;
        bool startTighten;
        int target;  // 0 loosen button, 1 tighten button, 2 the gun itself
        bool expectTighten;
    };
    const Case cases[] = {{"tighten button", false, 1, true},
                          {"loosen button", true, 0, false},
                          {"gun toggles to tighten", false, 2, true},
                          {"gun toggles to loosen", true, 2, false},
                          {"same mode", false, 0, false}};
    for (const Case& c : cases) {
        // The mode carries over from the case before, so it is changed where it differs; each case
        // then starts in its own mode whatever the order of the table.
        if (game()->bTightenMode != c.startTighten) c.startTighten ? tapTighten() : tapLoosen();
        ASSERT_EQ(game()->bTightenMode, c.startTighten) << c.what;
        const Sprite* target = c.target == 0   ? game()->loosenButton
                               : c.target == 1 ? game()->tightenButton
                                               : game()->airGun;
        // The gun's box may overlap the buttons: tap a point inside it and outside both buttons.
        Vec2 at = centreOf(target);
        if (c.target == 2) {
            const Rect gun = target->boundingBox();
            // Tries points along the middle of the gun's box from the left, 5% of the width apart:
            // for a box 100 wide, 5, 10, 15 and so on. The first one outside both buttons is
            // tapped; with none free, the centre stays the target.
            for (float fx = 0.05f; fx < 1.0f; fx += 0.05f) {
                Vec2 p(gun.getMinX() + gun.size.width * fx, gun.getMidY());
                if (!game()->loosenButton->boundingBox().containsPoint(p) &&
                    !game()->tightenButton->boundingBox().containsPoint(p)) {
                    at = p;
                    break;
                }
            }
        }
        tap(at);
        EXPECT_EQ(game()->bTightenMode, c.expectTighten) << c.what;
        // Switching the gun is not touching a task object: the reaction clock runs on.
        EXPECT_FALSE(game()->bFirstTouch) << c.what;
    }
}

TEST_F(ToolTest, ANutIsHitOnlyStrictlyInside14Points) {
    const Vec2 centre = nut(0)->getPosition();
    // Exactly 14 points away is a miss, and a miss does not count as the first touch either. The
    // hit at 13.9 is tried on the other axis.
    tap(centre + Vec2(14, 0));
    EXPECT_FALSE(nut(0)->isDone());
    EXPECT_FALSE(game()->bFirstTouch);
    tap(centre + Vec2(0, 13.9f));
    EXPECT_TRUE(nut(0)->isDone());
    EXPECT_TRUE(game()->bFirstTouch);
}

TEST_F(ToolTest, ASecondFingerCannotTakeTheCanTheFirstHolds) {
    iphonePitTasks* can = game()->findTask(kTaskGasCan);
    const Vec2 home = can->homePos;
    // The can is held 20 points below its centre and still has to be at home at the first position
    // check, so taking hold must not make it jump to the finger.
    const Vec2 grab = home - Vec2(0, 20);
    host->touchDown(1, grab);
    host->stepFrames(1);
    ASSERT_TRUE(can->isDragged);
    host->touchDown(2, grab + Vec2(5, 0));
    host->stepFrames(1);
    host->touchMove(2, grab + Vec2(-45, 0));
    host->stepFrames(1);
    EXPECT_EQ(can->getPosition(), home) << "the second finger moved the can";
    host->touchMove(1, grab + Vec2(-30, 0));
    host->stepFrames(1);
    EXPECT_FLOAT_EQ(can->getPositionX(), home.x - 30);
    // Lifting the second finger does not let go of the can either.
    host->touchUp(2, grab + Vec2(-45, 0));
    host->stepFrames(1);
    EXPECT_TRUE(can->isDragged);
    // Lifting the first, short of the filler: home again, and a mistake.
    host->touchUp(1, grab + Vec2(-30, 0));
    host->stepFrames(1);
    EXPECT_FALSE(can->isDragged);
    EXPECT_EQ(can->getPosition(), home);
    EXPECT_TRUE(game()->bMistakeMade);
}

TEST_F(ToolTest, TheJackLiftsOnlyOnDownwardMovesShorterThanTheStroke) {
    iphonePitTasks* jack = game()->findTask(kTaskJack);
    iphoneCarLayer* car = game()->carLayer;
    const Vec2 grab = jack->getPosition();
    host->touchDown(1, grab);
    host->stepFrames(1);
    EXPECT_TRUE(game()->bJackTiming);
    struct Move {
        const char* what;
        float dy;
        float expectedLift;  // added by this move
    };
    // The car gains one unit of lift per 11 points of downward travel: 55 gives 5 and 11 gives 1.
    // A single move of 110 or more adds nothing, and neither does a move up.
    const Move moves[] = {
        {"up", 40, 0},       {"flick of 120 down", -120, 0}, {"exactly the stroke", -110, 0}, {"55 down", -55, 5.0f},
        {"up again", 55, 0}, {"11 down", -11, 1.0f}};
    Vec2 finger = grab;
    for (const Move& m : moves) {
        const float before = car->getLiftValueOfCar();
        // Each dy is a step from the finger's last place, so the offsets from the grab point run
        // 40, -80, -190, -245, -190, -201.
        finger.y += m.dy;
        host->touchMove(1, finger);
        host->stepFrames(1);
        EXPECT_NEAR(car->getLiftValueOfCar() - before, m.expectedLift, 1e-3) << m.what;
        // The jack has to stay within the 50 points below mid-height, even with the finger 245
        // points below where it took hold.
        const float low = game()->winSize.height * 0.5f - 50, high = game()->winSize.height * 0.5f;
        EXPECT_GE(jack->getPositionY(), low) << m.what;
        EXPECT_LE(jack->getPositionY(), high) << m.what;
    }
    host->touchUp(1, finger);
    host->stepFrames(1);
    EXPECT_EQ(jack->getPosition(), jack->homePos);
}

TEST_F(ToolTest, TheNewTireShowsAfterTheFirstNutButMovesOnlyOnceTheWheelIsFree) {
    iphonePitTasks* tire = game()->findTask(kTaskNewTire);
    EXPECT_FALSE(tire->isVisible());
    tap(nut(0)->getPosition());
    EXPECT_TRUE(tire->isVisible());
    // An opacity of 120 out of 255 shows the tire faded while it cannot be moved yet: four nuts
    // are still on.
    EXPECT_EQ(tire->getOpacity(), 120);
    const Vec2 home = tire->getPosition();
    host->touchDown(1, home);
    host->stepFrames(1);
    host->touchMove(1, home + Vec2(30, 0));
    host->stepFrames(1);
    EXPECT_EQ(tire->getPosition(), home);
    host->touchUp(1, home + Vec2(30, 0));
    host->stepFrames(1);
    EXPECT_EQ(tire->getOpacity(), 120);
}

TEST_F(ToolTest, AHeldCanStaysWhereItIsWhenTheCarTurns) {
    runtime::StopBot bot(*host, stepByStep());
    workWheel(bot);
    ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
    iphonePitTasks* can = game()->findTask(kTaskGasCan);
    const Vec2 grab = can->homePos - Vec2(0, 20);
    host->touchDown(1, grab);
    host->stepFrames(1);
    host->touchMove(1, grab + Vec2(-60, 0));
    host->stepFrames(1);
    // Differs from homePos, so a can sent home by the turn would be noticed. Finger 1 stays down
    // until after the checks.
    const Vec2 held = can->getPosition();
    ASSERT_TRUE(bot.tapDropJack(false));
    host->advance(1.5);
    ASSERT_TRUE(game()->bLeftSide);
    EXPECT_EQ(can->getPosition(), held);
    EXPECT_TRUE(can->isDragged);
    host->touchUp(1, grab + Vec2(-60, 0));
    host->stepFrames(1);
}

TEST_F(ToolTest, TheTimerShowsTheTotalEveryFrame) {
    host->advance(1.0);
    char expected[32];
    shared()->convertToTime(expected, game()->totalTime);
    EXPECT_EQ(game()->hudLayer->timerLabel->getString(), expected);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(game()->hudLayer->timerLabel->getColor(), (Color3B{255, 0, 0}));
    // Before the first touch the reaction clock has run as long as the stop itself, so the two
    // agree.
    EXPECT_NEAR(game()->totalTime, game()->reactionTime, 1e-4) << "nothing touched yet";
}
