// The game-wide state object: progress mirrored to the save file, the next-scene
// request, the trouble makers armed for the next online round, the open match, and a
// few geometry and time-text helpers.
#pragma once

#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "state/GameDetailScores.h"
#include "state/GameProperties.h"

namespace tvo {
class Node;
}

class ZUV_SharedClass : public tvo::Ref {
public:
    static constexpr int kComponentTimes = 6;
    static constexpr int kPitStopTimes = 25;
    static constexpr int kSavedPitStopTimes = 10;
    static constexpr int kSkillTimes = 4;
    static constexpr int kCarSlots = 50;
    static constexpr int kOnlineBestTimes = 7;

    // The one instance, created on first use and never destroyed.
    static ZUV_SharedClass* sharedInstance();

    // Not persisted.
    bool bTutorialMode = false;
    bool bBrakeDustActive = false;
    bool bJackDropActive = false;
    bool bTearOffActive = false;

    // Persisted (see loadValuesFromSaveFile for the order).
    float maComponentTimes[kComponentTimes];  // right side, left side, tires, jack, fuel, reaction
    float maPitStopTimes[kPitStopTimes];      // ascending; the first 10 are saved
    float maSkillJackTimes[kSkillTimes];
    float maSkillTireTimes[kSkillTimes];
    float maSkillFuelTimes[kSkillTimes];
    int maUnlockedcars[kCarSlots];
    int maNewCars[kCarSlots];
    int nCarType = 0;
    bool bIsSoundOn = true;
    bool bIsFirstPlay = false;
    int nCompletedPit = 0;
    int nGCWin = 0;
    bool bSkillGasDone = false;
    bool bSkillTiresDone = false;
    bool bSkillJackDone = false;
    int nNightRacer = 0;  // loaded, never saved, never used

    // Streaks of the current run (not persisted).
    int nPit11Secs3InARow = 0;
    int nPit15Secs5InARow = 0;
    int nPit12Secs5InARow = 0;
    // total, right side, left side, tires, jack, fuel, reaction; +infinity each.
    float maOnlineBestTimes[kOnlineBestTimes];

    int nNextScene = 0;  // see SceneCodes.h

    // The match last opened on the match screen and one entry per round of it (round i+1 at i).
    std::shared_ptr<GameProperties> currentMatch;
    std::vector<std::shared_ptr<GameDetailScores>> matchDetailScores;

    // Writes t as "%d:%02d.%03d" (or "  %02d.%03d" under one minute, milliseconds
    // truncated) into buffer (at least 16 bytes); returns the number of characters.
    int convertToTime(char* buffer, float t) const;
    // True when a and b are strictly closer than radius.
    bool isDistanceBetweenPoint(const tvo::Vec2& a, const tvo::Vec2& b, float radius) const;
    // Touch rectangle centred on the node's position, content size times scale.
    tvo::Rect getRect(const tvo::Node* sprite) const;
    tvo::Rect getRectWithScale(const tvo::Node* sprite, float scale) const;
    // True when car was newly unlocked.
    bool unlockCarNumber(int car);
    void addAsNewCar(int car);
    void loadValuesFromSaveFile();
    void saveValuesFromSaveFile();
    // True once loadValuesFromSaveFile has run in this process: from then on the fields hold the
    // player's progress.
    bool isProgressLoaded() const { return m_progressLoaded; }
    bool isNightRacer() const { return false; }

    // Puts every field back to its initial value (tests simulate a fresh process).
    void resetForTesting();

private:
    ZUV_SharedClass();

    bool m_progressLoaded = false;
};
