// The tutorial's prompts, gating and two exits; the pause overlay's effect on the stop.
#include <cmath>

#include "app/iphoneLoading.h"
#include "engine/MenuItem.h"
#include "gameplay/iphonePause.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "support/StopFixture.h"

using namespace tvo;

namespace {
// Gives an empty string for a null sprite or one without a texture, so a search for a file name in
// it fails instead of crashing.
std::string pictureOf(const Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
}
// The name is searched for anywhere in the texture's path, so the folder in front of it does not
// matter. A hidden sprite does not count, whatever picture it holds. The sprite must not be null:
// its visibility is read before pictureOf() can check it.
bool shows(const Sprite* sprite, const char* file) {
    return sprite->isVisible() && pictureOf(sprite).find(file) != std::string::npos;
}
// Looks for the loading layer by type among the direct children of the running scene; with no
// running scene the answer is false.
bool loadingRuns() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (Node* child : scene->getChildren())
        if (dynamic_cast<iphoneLoading*>(child)) return true;
    return false;
}
}  // namespace

class TutorialTest : public StopFixture {};

TEST_F(TutorialTest, OnlyTheObjectThePromptNamesCanBeUsed) {
    // The first argument asks for an online stop, the second for the tutorial.
    ASSERT_NE(requestStop(false, true), nullptr);
    iphoneInGame* g = game();
    EXPECT_TRUE(g->bTutorial);
    EXPECT_EQ(g->countdownSprite, nullptr);
    EXPECT_EQ(g->hudLayer->timerLabel->getString(), "tutorial");
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialStart.png"));
    EXPECT_EQ(g->carLayer->frontFile(), "FrontRightCar0.png");
    parkCar();
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialGas.png"));

    // The first touch only hides the prompt, even on the pause button.
    tap(centreOf(g->hudLayer->pauseButton));
    EXPECT_FALSE(g->tutorialPrompt->isVisible());
    EXPECT_FALSE(Director::getInstance()->isPaused());

    // Nuts and jack are locked while the gas is the step.
    iphonePitTasks* nut = g->findTask(kTaskLugNut, 0);
    tap(nut->getPosition());
    EXPECT_FALSE(nut->isDone());
    // A refused tap must leave no trace: the nut stays as it was and bFirstTouch is still false.
    EXPECT_FALSE(g->bFirstTouch);

    runtime::StopBotOptions options;
    // The car is already parked and the test calls each step itself, so the bot is told neither to
    // start the stop nor to pour on its own.
    options.startStop = false;
    options.pourWhenReady = false;
    runtime::StopBot bot(*host, options);
    ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
    // The step is expected to have moved on to the nuts only once these 5.1 seconds have passed
    // since the pour began.
    host->advance(5.1);
    EXPECT_EQ(g->tutorialStep, kTaskLugNut);
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialLoosen.png"));
    // The second can comes back but stays locked until the right side is done.
    iphonePitTasks* can = g->findTask(kTaskGasCan);
    EXPECT_FALSE(can->isDone());
    EXPECT_TRUE(g->tutorialForbids(can));

    ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialJack.png"));
    ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTire.png"));
    ASSERT_TRUE(bot.fitTire()) << bot.report().error;
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTighten.png"));
    // The gun has to be switched over before the nuts can be tightened; the first argument of the
    // next call chooses tightening over loosening.
    ASSERT_TRUE(bot.setGunMode(true));
    ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0)) << bot.report().error;
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialDrop.png"));
    ASSERT_TRUE(bot.tapDropJack(false)) << bot.report().error;
    EXPECT_EQ(g->tutorialStep, 5);
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialOther.png"));
    // This is the same can that was refused during the nuts step, so what is forbidden changes as
    // tutorialStep moves on to 5.
    EXPECT_FALSE(g->tutorialForbids(can));
}

TEST_F(TutorialTest, TheEndLeadsToTheHubAndRecordsNothing) {
    const runtime::StopBotReport report = [&] {
        runtime::StopBotOptions options;
        options.tutorial = true;
        return playBot(options);
    }();
    ASSERT_TRUE(report.finished) << report.error;
    EXPECT_EQ(report.ending, "tutorial-hub");
    // The hub exit leaves 1 in nNextScene; the button for a real stop leaves 2, as the next test
    // checks.
    EXPECT_EQ(shared()->nNextScene, 1);
    EXPECT_TRUE(loadingRuns());
    EXPECT_FALSE(shared()->bTutorialMode);
    EXPECT_FALSE(shared()->bIsFirstPlay);
    // Infinity in the first slot means that no time has been recorded. Car 3 must not turn up
    // among the unlocked cars either.
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
    for (int car : shared()->maUnlockedcars) EXPECT_NE(car, 3);
}

TEST_F(TutorialTest, TheRealStopButtonStartsANormalStopButNotFrom50PointsAway) {
    ASSERT_NE(requestStop(false, true), nullptr);
    runtime::StopBotOptions options;
    options.tutorial = true;
    options.startStop = false;
    // The bot returns without waiting for the ending, which leaves the choice of exit to the taps
    // below.
    options.waitForEnd = false;
    runtime::StopBot bot(*host, options);
    ASSERT_TRUE(bot.run()) << bot.report().error;
    iphoneInGame* g = game();
    // Steps one frame at a time and stops as soon as the exit is shown. The bound of 600 turns an
    // exit that never comes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 600 && !g->bTutorialExitShown; ++i) host->stepFrames(1);
    ASSERT_TRUE(g->bTutorialExitShown);
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialDone.png"));
    ASSERT_NE(g->tutorialExit, nullptr);
    EXPECT_FALSE(g->airGun->isVisible());

    // Both taps keep y at 77 and move only along x, so their distances from (92, 77) are 50 and
    // 49.9. The first must miss and the second must hit: the limit itself is outside.
    tap(Vec2(92 + 50, 77));
    EXPECT_EQ(game(), g) << "exactly 50 points away is outside the button";
    tap(Vec2(92 + 49.9f, 77));
    host->stepFrames(1);
    EXPECT_EQ(shared()->nNextScene, 2);
    EXPECT_TRUE(loadingRuns());
    EXPECT_FALSE(shared()->bTutorialMode);
    // The loading scene builds a normal stop.
    for (int i = 0; i < 400 && !game(); ++i) host->stepFrames(1);
    ASSERT_NE(game(), nullptr);
    EXPECT_FALSE(game()->bTutorial);
    EXPECT_EQ(game()->gameType, kGameNormal);
}

// A player who keeps pumping once the car is up must still see the new-tire card: touches on the
// finished jack leave it up, as does any touch in its first moment; a touch elsewhere later hides it.
TEST_F(TutorialTest, PumpingOnAfterTheCarIsUpLeavesTheTireCardUp) {
    ASSERT_NE(requestStop(false, true), nullptr);
    parkCar();
    iphoneInGame* g = game();
    runtime::StopBotOptions options;
    options.startStop = false;
    options.pourWhenReady = false;
    runtime::StopBot bot(*host, options);
    ASSERT_TRUE(bot.pourGasIfReady(false)) << bot.report().error;
    host->advance(5.1);
    ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
    ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
    ASSERT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTire.png"));

    // Taken once, before the strokes, so that each stroke starts from the same point on the jack.
    const Vec2 handle = centreOf(g->findTask(kTaskJack));
    const Vec2 elsewhere(g->winSize.width * 0.5f, 60);
    tap(elsewhere);
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTire.png")) << "a touch right after the card appeared";
    // Each stroke presses the handle, drags it 40 points down and lets go, over 2 + 2 + 8 = 12
    // frames. Six strokes take 72 frames, which also uses up the card's first moment: the tap
    // elsewhere that was ignored before the strokes hides the card after them.
    for (int stroke = 0; stroke < 6; ++stroke) {
        host->touchDown(3, handle);
        host->stepFrames(2);
        host->touchMove(3, handle - Vec2(0, 40));
        host->stepFrames(2);
        host->touchUp(3, handle - Vec2(0, 40));
        host->stepFrames(8);
    }
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTire.png")) << "pumping on the finished jack";
    tap(elsewhere);
    EXPECT_FALSE(g->tutorialPrompt->isVisible());
    // Hiding the card must not disturb the step: the tire can still be fitted and the next prompt
    // follows.
    ASSERT_TRUE(bot.fitTire()) << bot.report().error;
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTighten.png"));
}

TEST_F(TutorialTest, ATutorialLeftUntouchedUntilTheTimeLimitCanStillBeLeftForTheHub) {
    ASSERT_NE(requestStop(false, true), nullptr);
    parkCar();
    iphoneInGame* g = game();
    // Nothing is touched after the car parks, so the stop runs into its time limit while the gas
    // is still the step.
    host->advance(300.1);
    ASSERT_TRUE(g->bTimedOut);
    ASSERT_TRUE(g->bTutorialExitShown);
    EXPECT_EQ(g->tutorialStep, kTaskGasCan) << "the stop ended at its first step";
    EXPECT_TRUE(shows(g->tutorialPrompt, "iphoneTutorialTimeUp.png")) << "no whole stop was run";
    ASSERT_NE(g->tutorialExit, nullptr);

    // The time-up card must offer a working way out too, with the same result as a finished
    // tutorial left for the hub.
    tap(centreOf(g->tutorialExit));
    EXPECT_EQ(shared()->nNextScene, 1);
    EXPECT_TRUE(loadingRuns());
    EXPECT_FALSE(shared()->bTutorialMode);
}

class PauseTest : public StopFixture {
protected:
    // Returns null when no pause layer came up, for instance before the car has parked, so callers
    // assert on the result before using it.
    iphonePause* openPause() {
        tap(centreOf(game()->hudLayer->pauseButton));
        return dynamic_cast<iphonePause*>(game()->pauseLayer);
    }
    // A fatal assertion needs a function that returns void, and it leaves only this helper: the
    // calling test goes on. The tap goes to the middle of the button's box in world coordinates.
    void press(iphonePause* pause, int tag) {
        MenuItem* item = pause->getButton(tag);
        ASSERT_NE(item, nullptr);
        const Rect box = item->worldBoundingBox();
        tap(Vec2(box.getMidX(), box.getMidY()));
    }
};

TEST_F(PauseTest, ThePauseButtonDoesNothingBeforeTheCarParks) {
    ASSERT_NE(requestStop(), nullptr);
    // Two seconds into the stop the car is still on its way in, which is the state this test
    // needs.
    host->advance(2.0);
    tap(centreOf(game()->hudLayer->pauseButton));
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_EQ(game()->pauseLayer, nullptr);
}

TEST_F(PauseTest, PausingStopsTheClocksAndContinueRunsThemAgain) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    iphonePause* pause = openPause();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_GE(audio().log().count("stopAllEffects"), 1u);
    // The music pause has to be the last audio call, so the effects were stopped before it.
    EXPECT_EQ(audio().log().calls().back().method, "pauseBackgroundMusic");
    const float frozen = game()->totalTime;
    // The host's time goes on for two seconds while the stop's own clock must not move.
    host->advance(2.0);
    EXPECT_FLOAT_EQ(game()->totalTime, frozen);
    // The stop ignores touches while paused (tap a nut that no overlay button covers).
    iphonePitTasks* nut = nullptr;
    for (iphonePitTasks* candidate : game()->tasksOfType(kTaskLugNut)) {
        bool covered = false;
        for (int tag :
             {iphonePause::kTagContinue, iphonePause::kTagRetry, iphonePause::kTagQuit, iphonePause::kTagSound})
            covered = covered || pause->getButton(tag)->worldBoundingBox().containsPoint(candidate->getPosition());
        // Any nut clear of all four buttons will do, and the last one found is kept. If the
        // buttons covered every nut, the assertion below would fail rather than let the tap press
        // a button.
        if (!covered) nut = candidate;
    }
    ASSERT_NE(nut, nullptr);
    tap(nut->getPosition());
    EXPECT_FALSE(nut->isDone());
    EXPECT_TRUE(Director::getInstance()->isPaused());

    press(pause, iphonePause::kTagContinue);
    EXPECT_FALSE(Director::getInstance()->isPaused());
    host->advance(1.0);
    // One second was played after the pause; asking for more than 0.9 leaves room for the clock
    // not landing exactly on 1.0.
    EXPECT_GT(game()->totalTime, frozen + 0.9f);
    EXPECT_EQ(game()->pauseLayer, nullptr);
}

TEST_F(PauseTest, RetryBuildsANewStopOfTheSameKind) {
    ASSERT_NE(requestStop(), nullptr);
    parkCar();
    // Kept only to compare addresses with the new stop, and not dereferenced after the retry.
    iphoneInGame* before = game();
    iphonePause* pause = openPause();
    ASSERT_NE(pause, nullptr);
    press(pause, iphonePause::kTagRetry);
    host->stepFrames(1);
    iphoneInGame* after = game();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FALSE(Director::getInstance()->isPaused());
    // The old stop already had its car parked; the new one has to begin from the start.
    EXPECT_FALSE(after->bPitStarted);
    EXPECT_EQ(after->gameType, kGameNormal);
}

TEST_F(PauseTest, QuitReturnsToTheHubAndAnOnlineQuitCountsAs30Seconds) {
    struct Case {
        bool online;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        // Cleared for each case, so that a true value afterwards can only come from that case's
        // own quit.
        settings()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, false);
        ASSERT_NE(requestStop(c.online), nullptr);
        parkCar();
        // The player quits 3 seconds after parking, yet the online case must store 30 as the total
        // time, with zero for the right side and for the loose nuts.
        host->advance(3.0);
        iphonePause* pause = openPause();
        ASSERT_NE(pause, nullptr);
        press(pause, iphonePause::kTagQuit);
        host->stepFrames(1);
        EXPECT_EQ(game(), nullptr) << c.online;
        EXPECT_TRUE(loadingRuns()) << c.online;
        EXPECT_EQ(shared()->nNextScene, 1);
        EXPECT_FALSE(Director::getInstance()->isPaused());
        EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0])) << "a quit stop records nothing";
        EXPECT_EQ(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard), c.online);
        if (c.online) {
            EXPECT_FLOAT_EQ(settings()->getFloatForKey(SettingsKeys::kTotalTime), 30.0f);
            EXPECT_FLOAT_EQ(settings()->getFloatForKey(SettingsKeys::kTimeRightSide), 0.0f);
            EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kLooseNugNuts), 0);
        }
    }
}

TEST_F(PauseTest, AFingerLiftedOrCancelledDuringThePauseLetsGoOfWhatItHeld) {
    struct Case {
        eiPitTaskType kind;
        bool cancelled;
    };
    const Case cases[] = {{kTaskGasCan, false}, {kTaskGasCan, true},   {kTaskJack, false},
                          {kTaskJack, true},    {kTaskNewTire, false}, {kTaskNewTire, true}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(int(c.kind)) + (c.cancelled ? " cancelled" : " lifted");
        // The stop of the case before goes first, so that the new one is the one found.
        SceneRegistry::requestNextScene(kNextSceneMainMenu);
        // Leaving the old stop takes some frames; the loop gives it up to 10 before the assertion.
        for (int i = 0; i < 10 && game(); ++i) host->stepFrames(1);
        ASSERT_EQ(game(), nullptr);
        ASSERT_NE(requestStop(), nullptr);
        parkCar();
        if (c.kind == kTaskNewTire) {
            // The tire can only be picked up once the wheel is free.
            runtime::StopBotOptions options;
            options.startStop = false;
            options.pourWhenReady = false;
            runtime::StopBot bot(*host, options);
            ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
            ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
            ASSERT_TRUE(game()->bTireFree) << what;
        }
        iphonePitTasks* task = game()->findTask(c.kind);
        ASSERT_NE(task, nullptr) << what;
        // The gas can is gripped 20 points below its home position, the jack and the tire at their
        // own position.
        const Vec2 grab = c.kind == kTaskGasCan ? task->homePos - Vec2(0, 20) : task->getPosition();
        host->touchDown(1, grab);
        host->stepFrames(1);
        // Without a drag under way the checks after the pause would pass without showing anything.
        ASSERT_TRUE(task->isDragged) << what;

        // Finger 1 is still down while the pause button is tapped, so the pause begins with the
        // object held.
        iphonePause* pause = openPause();
        ASSERT_NE(pause, nullptr) << what;
        // The finger goes away while the stop ignores touches. The object must be let go all the
        // same, or it would stay tied to a finger that no longer exists.
        if (c.cancelled)
            host->touchCancel(1, grab);
        else
            host->touchUp(1, grab);
        host->stepFrames(1);
        press(pause, iphonePause::kTagContinue);
        ASSERT_FALSE(Director::getInstance()->isPaused()) << what;

        EXPECT_FALSE(task->isDragged) << what;
        // A touchId of -1 means that no finger holds the object.
        EXPECT_EQ(task->touchId, -1) << what;
        EXPECT_EQ(task->getPosition(), task->homePos) << what;
        // Another finger can pick it up and move it again.
        const Vec2 again = c.kind == kTaskGasCan ? task->homePos - Vec2(0, 20) : task->getPosition();
        // Finger 3 differs from the first one, so a touchId of 3 shows a new hold and not a
        // leftover of the old one.
        host->touchDown(3, again);
        host->stepFrames(1);
        EXPECT_TRUE(task->isDragged) << what;
        EXPECT_EQ(task->touchId, 3) << what;
        host->touchMove(3, again + Vec2(-10, -10));
        host->stepFrames(1);
        EXPECT_NE(task->getPosition(), task->homePos) << what;
        host->touchUp(3, again + Vec2(-10, -10));
        host->stepFrames(1);
    }
}
