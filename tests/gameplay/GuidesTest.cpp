// What the stop shows a first-time player beside the rules: the air-gun mode the next nut job
// needs, the gas can's target while the can is held, the fitted tire's look and the countdown's
// last picture.
#include "support/StopFixture.h"

using namespace tvo;

namespace {

std::string pictureOf(const Sprite* sprite) {
    const std::string path = sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

class GuidesTest : public StopFixture {
protected:
    void SetUp() override {
        StopFixture::SetUp();
        ASSERT_NE(requestStop(), nullptr);
        parkCar();
    }
    // Where the mode glow shows: "loosen", "tighten" or "" when hidden.
    std::string glowAt() {
        host->stepFrames(1);
        Sprite* glow = game()->gunModeGlow;
        if (!glow->isVisible()) return "";
        if (glow->getPosition() == game()->loosenButton->getPosition()) return "loosen";
        if (glow->getPosition() == game()->tightenButton->getPosition()) return "tighten";
        return "elsewhere";
    }
};

TEST_F(GuidesTest, TheModeTheNextNutJobNeedsGlowsWhileTheGunIsInTheOtherMode) {
    runtime::StopBot bot(*host, stepByStep());
    EXPECT_EQ(glowAt(), "") << "the gun starts in loosen mode, as the first nut job needs";
    ASSERT_TRUE(bot.setGunMode(true));
    EXPECT_EQ(glowAt(), "loosen");
    ASSERT_TRUE(bot.setGunMode(false));
    EXPECT_EQ(glowAt(), "");
    ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
    ASSERT_TRUE(bot.pumpJack());
    EXPECT_EQ(glowAt(), "") << "the new tire is the next job";
    ASSERT_TRUE(bot.fitTire());
    EXPECT_EQ(glowAt(), "tighten");
    ASSERT_TRUE(bot.setGunMode(true));
    EXPECT_EQ(glowAt(), "");
    ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
    ASSERT_TRUE(bot.tapDropJack(false));
    host->advance(1.5);
    ASSERT_TRUE(game()->bLeftSide);
    EXPECT_TRUE(game()->bTightenMode);
    EXPECT_EQ(glowAt(), "loosen") << "the left side starts with the gun still in tighten mode";
    // A newcomer who taps a nut anyway turns it red; the glow stays until the mode is switched.
    tap(game()->findTask(kTaskLugNut, 0)->getPosition());
    EXPECT_EQ(game()->findTask(kTaskLugNut, 0)->taskState, iphonePitTasks::kStateWrongTool);
    EXPECT_EQ(glowAt(), "loosen");
    ASSERT_TRUE(bot.setGunMode(false));
    EXPECT_EQ(glowAt(), "");
}

// The outline shows where the can pours whenever it may be poured, so a newcomer sees it before
// touching the can; it goes while a can pours and comes back for the second.
TEST_F(GuidesTest, TheGasTargetShowsWhereTheCanPoursWheneverTheCanMayBePoured) {
    iphonePitTasks* can = game()->findTask(kTaskGasCan);
    Sprite* target = game()->gasTarget;
    host->stepFrames(1);
    EXPECT_TRUE(target->isVisible()) << "before the can is touched";
    EXPECT_EQ(target->getPosition(), game()->fillerPoint());
    EXPECT_EQ(target->getContentSize(), can->getContentSize()) << "the outline has the can's shape";
    const uint8_t resting = target->getOpacity();
    EXPECT_GE(resting, 100);
    const Vec2 grab = can->homePos - Vec2(0, 40);
    host->touchDown(1, grab);
    host->stepFrames(2);
    EXPECT_TRUE(target->isVisible());
    host->touchUp(1, grab);
    host->stepFrames(2);
    EXPECT_TRUE(target->isVisible()) << "let go short of the filler";

    runtime::StopBot bot(*host, stepByStep());
    ASSERT_TRUE(bot.pourGasIfReady(false));
    host->stepFrames(1);
    EXPECT_TRUE(game()->bPouring);
    EXPECT_FALSE(target->isVisible()) << "the can is on the filler";
    host->advance(5.2);
    EXPECT_TRUE(target->isVisible()) << "the second can";
    ASSERT_TRUE(bot.pourGasIfReady(false));
    host->advance(5.2);
    EXPECT_EQ(game()->cansDone, 2);
    EXPECT_FALSE(target->isVisible()) << "both cans have poured";
}

TEST_F(GuidesTest, TheFittedTireKeepsTheNewTiresLookUntilTheCarTurns) {
    runtime::StopBot bot(*host, stepByStep());
    ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
    ASSERT_TRUE(bot.pumpJack());
    ASSERT_TRUE(bot.fitTire());
    Sprite* wheel = game()->carLayer->tireSprite;
    EXPECT_EQ(pictureOf(wheel), "iphoneNewTire.png");
    EXPECT_EQ(wheel->getOpacity(), 255);
    ASSERT_TRUE(bot.setGunMode(true));
    ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
    host->advance(0.5);
    EXPECT_EQ(pictureOf(wheel), "iphoneNewTire.png");
    ASSERT_TRUE(bot.tapDropJack(false));
    host->advance(1.5);
    ASSERT_TRUE(game()->bLeftSide);
    EXPECT_EQ(pictureOf(wheel), "iphoneTire.png") << "the left side has its own old wheel";
}

TEST_F(StopFixture, TheCountdownEndsWithGoWhenTheClockStarts) {
    ASSERT_NE(requestStop(), nullptr);
    Sprite* countdown = game()->countdownSprite;
    ASSERT_NE(countdown, nullptr);
    host->advance(4.5);
    EXPECT_EQ(pictureOf(countdown), "iphoneCountdown2.png");
    parkCar();
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(pictureOf(countdown), "iphoneCountdownGo.png");
    host->advance(1.0);
    EXPECT_FALSE(countdown->isVisible());
}

TEST_F(GuidesTest, TheWheelThatSpinsAwayKeepsTheNewTiresGold) {
    runtime::StopBot bot(*host, stepByStep());
    ASSERT_NO_FATAL_FAILURE(pourBothCans(bot));
    ASSERT_NO_FATAL_FAILURE(workBothSides(bot));
    host->advance(1.0);  // the car lands and leaves
    Sprite* wheel = game()->carLayer->tireSprite;
    EXPECT_EQ(pictureOf(wheel), "iphoneTireSpinning.png");
    const Color3B white{255, 255, 255};
    EXPECT_NE(wheel->getColor(), white) << "the spinning wheel is tinted like the new tire";
}
