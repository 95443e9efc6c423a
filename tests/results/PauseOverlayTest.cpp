// The pause overlay over a running pit stop, opened and worked by touches: the clocks stop,
// continue, retry, quit (single-player and online) and the sound switch.
#include <string>

#include "app/iphoneLoading.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphonePause.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "support/StopFixture.h"

using namespace tvo;

namespace {

// The length test must come first: size_t has no negative values, so with s "ab" and tail "abc"
// the subtraction would wrap round. Short-circuiting returns false before that. The tests compare
// path endings so that the directory in front of the file name does not matter.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Tests that open the overlay leave it in `pause`, and `button` reads it from there. A test must
// therefore open the overlay and check it for null before it asks for a button.
class PauseOverlay : public StopFixture {
protected:
    // A running stop of the given kind with the overlay opened by a touch on the pause button.
    iphonePause* openPause(int gameType = kGameNormal, bool online = false) {
        // The order matters: the pause button is dead until the car has parked, and a visible
        // tutorial picture takes the first touch for itself.
        startStop(gameType, online);
        parkCar();
        if (game()->tutorialPrompt && game()->tutorialPrompt->isVisible()) {
            tap(Vec2(284, 160));  // the first touch only hides the tutorial picture
        }
        // The extra second lets the clocks move off their starting values; the online test relies
        // on it when it expects a total above 1 s before quitting.
        host->advance(1.0);
        tap(centreOf(game()->hudLayer->pauseButton));
        // The cast gives null when no layer was opened or when it is of another type, so one null
        // check in the caller covers both.
        pause = dynamic_cast<iphonePause*>(game()->pauseLayer);
        return pause;
    }
    // Dereferences `pause` unchecked, so it needs an overlay that opened successfully.
    MenuItem* button(int tag) const { return pause->getButton(tag); }

    // Not reset when Continue or a scene change removes the overlay; until the next opening it
    // should not be used after that.
    iphonePause* pause = nullptr;
};

TEST_F(PauseOverlay, OpeningFreezesTheStopAndSilencesIt) {
    startStop();
    parkCar();
    // Music has to be playing and unpaused here, or the paused state checked after the tap would
    // prove nothing.
    ASSERT_EQ(audio().currentMusic(), "Loop-Car-Sitting.mp3");
    ASSERT_FALSE(audio().isMusicPaused());
    // Counted before the tap because the log may already hold such calls; the test looks for
    // growth, not for a fixed number.
    const size_t effectStops = audio().log().count("stopAllEffects");
    tap(centreOf(game()->hudLayer->pauseButton));
    pause = dynamic_cast<iphonePause*>(game()->pauseLayer);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getParent(), game());
    EXPECT_EQ(pause->getZOrder(), 10);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_GT(audio().log().count("stopAllEffects"), effectStops);
    EXPECT_TRUE(audio().isMusicPaused());

    // Taken once the overlay is up. Three host seconds later the values must be equal, with no
    // frame of tolerance, since a paused stop may not add even one step.
    const float total = game()->totalTime, right = game()->rightSideTime, reaction = game()->reactionTime;
    host->advance(3.0);
    EXPECT_FLOAT_EQ(game()->totalTime, total);
    EXPECT_FLOAT_EQ(game()->rightSideTime, right);
    EXPECT_FLOAT_EQ(game()->reactionTime, reaction);

    // Touches on the stop itself do nothing while paused: the pause button does not stack.
    tap(centreOf(game()->hudLayer->pauseButton));
    EXPECT_EQ(game()->pauseLayer, pause);
}

TEST_F(PauseOverlay, ButtonsSitWhereThePanelShowsThem) {
    ASSERT_NE(openPause(), nullptr);
    // Positions are offsets from the screen centre (284, 160): Continue is expected at (344, 170)
    // and the sound switch at (384, 120). For a centred panel, H / 2 - panelHeight / 2 is its
    // lower edge, so Retry and Quit sit 25 above it.
    const float W = 568, H = 320;
    const float panelHeight = pause->getPausePanel()->getContentSize().height;
    EXPECT_TRUE(endsWith(pause->getPausePanel()->getTexture()->getPath(), "PauseSingle-_0002_Layer-4@2x.png"));
    EXPECT_EQ(button(iphonePause::kTagContinue)->getPosition(), Vec2(W / 2 + 60, H / 2 + 10));
    EXPECT_EQ(button(iphonePause::kTagContinue)->getContentSize(), Size(150, 32));
    EXPECT_EQ(button(iphonePause::kTagRetry)->getPosition(), Vec2(W / 2 + 7, H / 2 - panelHeight / 2 + 25));
    EXPECT_EQ(button(iphonePause::kTagRetry)->getContentSize(), Size(80, 25));
    EXPECT_EQ(button(iphonePause::kTagQuit)->getPosition(), Vec2(W / 2 + 111, H / 2 - panelHeight / 2 + 25));
    EXPECT_EQ(button(iphonePause::kTagSound)->getPosition(), Vec2(W / 2 + 100, H / 2 - 40));
    EXPECT_TRUE(pause->getSoundOnSprite()->isVisible());
    EXPECT_FALSE(pause->getSoundOffSprite()->isVisible());
}

TEST_F(PauseOverlay, ContinueRemovesTheOverlayAndTheClocksRunAgain) {
    ASSERT_NE(openPause(), nullptr);
    // Dropping the calls logged while opening lets the test demand exactly one resume, caused by
    // the Continue tap.
    audio().clear();
    tap(button(iphonePause::kTagContinue));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(game()->pauseLayer, nullptr);
    // A null pauseLayer alone would not show that the node left the scene tree, so the children
    // are searched too.
    for (Node* child : game()->getChildren()) EXPECT_EQ(dynamic_cast<iphonePause*>(child), nullptr);
    EXPECT_EQ(audio().log().count("resumeBackgroundMusic"), 1u);

    const float total = game()->totalTime;
    host->advance(1.0);
    // The tolerance of 0.02 s is a little more than one frame at 60 frames a second (about 0.017
    // s).
    EXPECT_NEAR(game()->totalTime, total + 1.0f, 0.02f);
}

TEST_F(PauseOverlay, RetryStartsTheSameKindOfStopAgain) {
    for (int type : {int(kGameNormal), int(kGameTutorial)}) {
        ASSERT_NE(openPause(type), nullptr) << type;
        // Kept for the address comparison below; the tap replaces the scene, so it must not be
        // dereferenced afterwards.
        iphoneInGame* old = game();
        tap(button(iphonePause::kTagRetry));
        iphoneInGame* fresh = runningLayer<iphoneInGame>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->gameType, type);
        EXPECT_FALSE(director()->isPaused());
        EXPECT_FALSE(fresh->bPitStarted);
        if (type == kGameTutorial) {
            ASSERT_NE(fresh->tutorialPrompt, nullptr);
            // openPause hid the picture in the old stop, so a visible one shows that the tutorial
            // began again from its start.
            EXPECT_TRUE(fresh->tutorialPrompt->isVisible());
            EXPECT_TRUE(endsWith(fresh->tutorialPrompt->getTexture()->getPath(), "iphoneTutorialStart.png"));
        }
    }
}

TEST_F(PauseOverlay, QuitInSinglePlayerGoesToTheHubAndRecordsNothing) {
    ASSERT_NE(openPause(), nullptr);
    // Cleared first, so that the 1 found later must have been written by the quit.
    shared()->nNextScene = 0;
    tap(button(iphonePause::kTagQuit));
    EXPECT_NE(runningLayer<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
    EXPECT_FALSE(director()->isPaused());
    // Infinity marks a best time that has not been set.
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, false));
}

TEST_F(PauseOverlay, OnlineRoundOffersNoRetryAndQuitWritesThirtySeconds) {
    // Left-overs of an earlier round that the quit must overwrite.
    settings()->setFloatForKey(SettingsKeys::kTotalTime, 99.0f);
    settings()->setFloatForKey(SettingsKeys::kTimeJack, 4.0f);
    settings()->setIntegerForKey(SettingsKeys::kLooseNugNuts, 3);
    ASSERT_NE(openPause(kGameNormal, /*online=*/true), nullptr);

    EXPECT_TRUE(endsWith(pause->getPausePanel()->getTexture()->getPath(), "PauseMulti-_0002_Layer-4@2x.png"));
    MenuItem* retry = button(iphonePause::kTagRetry);
    EXPECT_FALSE(retry->isVisible());
    EXPECT_FALSE(retry->isEnabled());
    // That is x = 334, against 395 in single player: with Retry hidden, Quit moves towards the
    // middle.
    EXPECT_FLOAT_EQ(button(iphonePause::kTagQuit)->getPositionX(), 568 / 2 + 50);

    // The hidden retry's left part, clear of the moved quit button, does nothing now.
    iphoneInGame* stop = game();
    const Rect retryBox = retry->worldBoundingBox();
    const Rect quitBox = button(iphonePause::kTagQuit)->worldBoundingBox();
    const Vec2 retrySpot(retryBox.origin.x + 2, retryBox.getMidY());
    // If the boxes overlapped at this spot, the tap would quit the round and the checks below
    // would fail for the wrong reason.
    ASSERT_FALSE(quitBox.containsPoint(retrySpot));
    tap(retrySpot);
    EXPECT_EQ(runningLayer<iphoneInGame>(), stop);
    EXPECT_TRUE(director()->isPaused());

    // The clock has really run, so the 30 s stored by the quit is a fixed result and not the
    // elapsed time.
    EXPECT_GT(game()->totalTime, 1.0f);
    tap(button(iphonePause::kTagQuit));
    EXPECT_NE(runningLayer<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
    // The default of -1 tells a missing key from a stored value, which matters most for the zeros
    // expected below.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(SettingsKeys::kTotalTime, -1), 30.0f);
    for (const char* key : {SettingsKeys::kTimeLeftSide, SettingsKeys::kTimeRightSide, SettingsKeys::kTimeTires,
                            SettingsKeys::kTimeJack, SettingsKeys::kTimeFuel, SettingsKeys::kReactionTime})
        EXPECT_FLOAT_EQ(settings()->getFloatForKey(key, -1), 0.0f) << key;
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kLooseNugNuts, -1), 0);
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, false));
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0])) << "a quit round is no local record";
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "the car's idle loop stops with the round";
}

TEST_F(PauseOverlay, QuitFromTheTutorialLeavesTutorialModeAndItsSound) {
    ASSERT_NE(openPause(kGameTutorial), nullptr);
    // Confirms the flag was set beforehand, so that finding it cleared later is the quit's doing.
    ASSERT_TRUE(shared()->bTutorialMode);
    tap(button(iphonePause::kTagQuit));
    EXPECT_NE(runningLayer<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
    EXPECT_FALSE(shared()->bTutorialMode);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(PauseOverlay, SoundSwitchTakesEffectAtOnceWhileTheMusicStaysPaused) {
    ASSERT_NE(openPause(), nullptr);
    ASSERT_TRUE(shared()->bIsSoundOn);
    // Compared after the switch: changing the volume must not restart music that the pause is
    // holding.
    const size_t resumes = audio().log().count("resumeBackgroundMusic");

    tap(button(iphonePause::kTagSound));
    EXPECT_FALSE(shared()->bIsSoundOn);
    EXPECT_FALSE(pause->getSoundOnSprite()->isVisible());
    EXPECT_TRUE(pause->getSoundOffSprite()->isVisible());
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(audio().isMusicPaused());
    EXPECT_EQ(audio().log().count("resumeBackgroundMusic"), resumes);
    EXPECT_TRUE(director()->isPaused());

    // The choice is saved: a reload of the save file keeps it.
    shared()->bIsSoundOn = true;
    // Memory was just set to the opposite value, so the false read next has to come from the save.
    shared()->loadValuesFromSaveFile();
    EXPECT_FALSE(shared()->bIsSoundOn);

    // The reload left the sound off, so this second tap turns it on and brings both volumes from 0
    // back to 1.
    tap(button(iphonePause::kTagSound));
    EXPECT_TRUE(shared()->bIsSoundOn);
    EXPECT_TRUE(pause->getSoundOnSprite()->isVisible());
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1.0f);
}

TEST_F(PauseOverlay, PauseButtonDoesNothingBeforeTheCarHasParked) {
    startStop();
    // The car parks 6.25 s after the scene is built, so at 2 s it is still on its way in.
    host->advance(2.0);
    tap(centreOf(game()->hudLayer->pauseButton));
    EXPECT_EQ(game()->pauseLayer, nullptr);
    EXPECT_FALSE(director()->isPaused());
}
