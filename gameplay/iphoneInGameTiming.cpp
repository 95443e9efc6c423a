// The seven clocks, the time limit, the end of the stop, the online round's hand-over to the hub
// and the local records.
#include <algorithm>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "results/iphoneResults.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

// Advances the stop's clocks by each step's dt and, once the stop is over, turns them into
// results. The time limit leads into displayResults, which closes the proof and then branches: a
// replay stops there, a tutorial or offline stop shows its end screen, and an online round is
// stored before the main menu is requested. Local records are kept apart from the round's settings
// and are checked once per stop.
void iphoneInGame::timeStats(float dt) {
    if (!bPitStarted) return;
    if (bLeftSide)
        leftSideTime += dt;
    else
        rightSideTime += dt;
    if (!bFirstTouch) reactionTime += dt;
    if (bFuelTiming) fuelTime += dt;
    if (bJackTiming) jackTime += dt;
    if (bTiresTiming) tiresTime += dt;
    // Only the two side clocks make the total; the others overlap them. With 12 s right and 9 s
    // left the total is 21 s, however long the fuel took.
    totalTime = rightSideTime + leftSideTime;

    if (totalTime > kTimeLimit) {
        bPitStarted = bFuelTiming = bTiresTiming = bJackTiming = false;
        bFirstTouch = true;
        // Must be set before displayResults, which chooses the proof's outcome by it.
        bTimedOut = true;
        carLayer->stopAllActions();
        displayResults();
        carLayer->stopSFX();
    }
    if (bTutorial) {
        hudLayer->timerLabel->setString("tutorial");
    } else {
        char text[32];
        ZUV_SharedClass::sharedInstance()->convertToTime(text, totalTime);
        hudLayer->timerLabel->setString(text);
    }
}

void iphoneInGame::displayResults() {
    // The car leaving and the time limit can both end a stop; it ends once.
    if (m_ended) return;
    m_ended = true;
    // Comes before the replay check because a watched replay gets its end panel from here.
    endProof(bTimedOut ? kOutcomeTimedOut : kOutcomeFinished);
    if (isReplay()) return;  // a replay writes no round and no records
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (bTutorial || !isOnline()) {
        showGunControls(false);
        hudLayer->setGasDisplayVisible(false);
        if (bTutorial) {
            showTutorialEnd();
            return;
        }
        // The unlock is asked for only after a stop with no mistake and no timeout, since the
        // conditions are tested left to right.
        if (!bMistakeMade && !bTimedOut && shared->unlockCarNumber(3)) addCarToArray("iphoneUnlockCar3.png");
        iphoneResults* results = iphoneResults::create();
        if (!results) return;
        addChild(results, 1);
        resultsLayer = results;
        results->initUIForSPMode();
        return;
    }
    writeOnlineRound();
    SceneRegistry::requestNextScene(kNextSceneMainMenu);
    doCheckingScores();
}

void iphoneInGame::writeOnlineRound() {
    using namespace SettingsKeys;
    UserDefault* settings = UserDefault::getInstance();
    // A timed-out round is counted and stored here too; only checkScores leaves it out.
    settings->setIntegerForKey(kPistopMade, settings->getIntegerForKey(kPistopMade, 0) + 1);
    if (totalTime < settings->getFloatForKey(kFastestPitstop, kFastestPitstopDefaultAtPitStop))
        settings->setFloatForKey(kFastestPitstop, totalTime);
    settings->setIntegerForKey(kLooseNugNuts, looseNuts);
    settings->setBoolForKey(kMultiplayerScoreboard, true);
    settings->setFloatForKey(kTimeLeftSide, leftSideTime);
    settings->setFloatForKey(kTimeRightSide, rightSideTime);
    settings->setFloatForKey(kTimeTires, tiresTime);
    settings->setFloatForKey(kTimeJack, jackTime);
    settings->setFloatForKey(kTimeFuel, fuelTime);
    settings->setFloatForKey(kReactionTime, reactionTime);
    settings->setFloatForKey(kTotalTime, totalTime);
}

void iphoneInGame::doCheckingScores() {
    // Records are written once per finished stop.
    if (m_scoresChecked) return;
    // Set before the mode test, so a stop of another game type also counts as checked.
    m_scoresChecked = true;
    if (gameType == kGameNormal) checkScores();
}

void iphoneInGame::checkScores() {
    if (bTimedOut) return;
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // The order must match the slots of maComponentTimes, as the loop pairs them by index.
    const float sections[ZUV_SharedClass::kComponentTimes] = {rightSideTime, leftSideTime, tiresTime,
                                                              jackTime,      fuelTime,     reactionTime};
    for (int i = 0; i < ZUV_SharedClass::kComponentTimes; ++i) {
        // A section of -1 is skipped, or it would beat every stored time.
        if (sections[i] != -1 && sections[i] < shared->maComponentTimes[i]) shared->maComponentTimes[i] = sections[i];
    }
    float* totals = shared->maPitStopTimes;
    const int count = ZUV_SharedClass::kPitStopTimes;
    // The totals are kept fastest first, and the new one goes before the first slower entry, so a
    // tie lands behind the older time. If three were kept as 20, 25, 30, a new 25 would take slot
    // 2 and push out the 30.
    const int slot = static_cast<int>(std::find_if(totals, totals + count, [this](float t) { return t > totalTime; }) -
                                      totals);
    if (slot < count) {
        // Shifts from the back so no entry is overwritten before it is copied; the last one drops
        // off.
        std::copy_backward(totals + slot, totals + count - 1, totals + count);
        totals[slot] = totalTime;
        if (slot == 0 && !isOnline()) {
            if (auto* results = dynamic_cast<iphoneResults*>(resultsLayer)) results->flashNewRecord();
        }
    }
    shared->saveValuesFromSaveFile();
}

void iphoneInGame::addCarToArray(const std::string& pictureFile) { m_unlockedCarPictures.push_back(pictureFile); }

// Slots 1 to 6 follow the order of the sections in checkScores, moved up by one because slot 0 is
// the total.
float iphoneInGame::resultsTime(int slot) const {
    switch (slot) {
        case 0: return totalTime;
        case 1: return rightSideTime;
        case 2: return leftSideTime;
        case 3: return tiresTime;
        case 4: return jackTime;
        case 5: return fuelTime;
        case 6: return reactionTime;
        default: return 0.0f;
    }
}
