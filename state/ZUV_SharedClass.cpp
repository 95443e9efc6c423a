/*
 * Holds the game's live state, with helpers for time text, hit areas and unlocking cars.
 * loadValuesFromSaveFile copies the class-wide fields of ZUV_SaveAndroid into the members, and
 * saveValuesFromSaveFile copies them back and writes the file. A save takes whatever the members
 * hold, so loading has to come first or the starting values replace the stored progress.
 */
#include "state/ZUV_SharedClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Node.h"
#include "state/ZUV_SaveAndroid.h"

namespace {

ZUV_SharedClass* g_shared = nullptr;
constexpr float kInf = std::numeric_limits<float>::infinity();

// To int as the device's conversion does it: saturating, NaN to 0 (a plain cast of an empty
// +infinity slot would be undefined).
int toInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The target's length decides how much is copied, so the source must be at least that long.
template <class A, class B, size_t N>
void copyArray(A (&to)[N], const B* from) {
    for (size_t i = 0; i < N; ++i) to[i] = static_cast<A>(from[i]);
}

}  // namespace

ZUV_SharedClass* ZUV_SharedClass::sharedInstance() {
    if (!g_shared) g_shared = new ZUV_SharedClass();
    return g_shared;
}

ZUV_SharedClass::ZUV_SharedClass() { resetForTesting(); }

void ZUV_SharedClass::resetForTesting() {
    bTutorialMode = bBrakeDustActive = bJackDropActive = bTearOffActive = false;
    std::fill(std::begin(maComponentTimes), std::end(maComponentTimes), kInf);
    std::fill(std::begin(maPitStopTimes), std::end(maPitStopTimes), kInf);
    std::fill(std::begin(maSkillJackTimes), std::end(maSkillJackTimes), kInf);
    std::fill(std::begin(maSkillTireTimes), std::end(maSkillTireTimes), kInf);
    std::fill(std::begin(maSkillFuelTimes), std::end(maSkillFuelTimes), kInf);
    std::fill(std::begin(maUnlockedcars), std::end(maUnlockedcars), 0);
    std::fill(std::begin(maNewCars), std::end(maNewCars), 0);
    nCarType = 0;
    bIsSoundOn = true;
    bIsFirstPlay = false;
    nCompletedPit = nGCWin = 0;
    bSkillGasDone = bSkillTiresDone = bSkillJackDone = false;
    nNightRacer = 0;
    nPit11Secs3InARow = nPit15Secs5InARow = nPit12Secs5InARow = 0;
    std::fill(std::begin(maOnlineBestTimes), std::end(maOnlineBestTimes), kInf);
    nNextScene = 0;
    currentMatch.reset();
    matchDetailScores.clear();
    m_progressLoaded = false;
}

int ZUV_SharedClass::convertToTime(char* buffer, float t) const {
    // In double: the stored float is truncated as it is. In float, the product with 1000 rounds
    // a value just below a millisecond step (0.005f is 0.00499999...) up to the next one.
    const double v = t;
    // 83.5 gives "1:23.500" and 9.5 gives "  09.500"; the two spaces stand in for the minutes.
    const int minutes = toInt(std::floor(v / 60.0));
    const int seconds = toInt(v) % 60;
    const int millis = toInt((v - std::floor(v)) * 1000.0);
    const int n = minutes > 0 ? std::snprintf(buffer, 16, "%d:%02d.%03d", minutes, seconds, millis)
                              : std::snprintf(buffer, 16, "  %02d.%03d", seconds, millis);
    // snprintf returns the length before cutting. An empty slot at infinity would need 17
    // characters, "2147483647:07.000", of which 15 fit beside the terminator.
    return std::min(n, 15);
}

bool ZUV_SharedClass::isDistanceBetweenPoint(const tvo::Vec2& a, const tvo::Vec2& b, float radius) const {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // Compares squares, which avoids a root. A distance equal to the radius is outside: offsets 3
    // and 4 with radius 5 give 25 < 25, so false.
    return dx * dx + dy * dy < radius * radius;
}

tvo::Rect ZUV_SharedClass::getRect(const tvo::Node* sprite) const { return getRectWithScale(sprite, 1.0f); }

tvo::Rect ZUV_SharedClass::getRectWithScale(const tvo::Node* sprite, float scale) const {
    const tvo::Size size = sprite->getContentSize();
    const tvo::Vec2 pos = sprite->getPosition();
    const float w = size.width * scale;
    const float h = size.height * scale;
    // The position is taken as the centre: a 40 by 20 node at (100, 50) with scale 2 gives origin
    // (60, 30) and size 80 by 40.
    return tvo::Rect(pos.x - w / 2, pos.y - h / 2, w, h);
}

bool ZUV_SharedClass::unlockCarNumber(int car) {
    // 0 marks a free slot, so car number 0 is never unlocked. A car already listed and a full list
    // also return false.
    if (std::find(std::begin(maUnlockedcars), std::end(maUnlockedcars), car) != std::end(maUnlockedcars)) return false;
    int* slot = std::find(std::begin(maUnlockedcars), std::end(maUnlockedcars), 0);
    if (slot == std::end(maUnlockedcars)) return false;
    *slot = car;
    // Slots fill from the front, so taking the first one means no car was listed before, and this
    // car becomes the selected one. It is set before addAsNewCar, whose save writes nCarType too.
    if (slot == std::begin(maUnlockedcars)) nCarType = car;
    addAsNewCar(car);
    return true;
}

void ZUV_SharedClass::addAsNewCar(int car) {
    if (std::find(std::begin(maNewCars), std::end(maNewCars), car) != std::end(maNewCars)) return;
    int* slot = std::find(std::begin(maNewCars), std::end(maNewCars), 0);
    if (slot == std::end(maNewCars)) return;
    *slot = car;
    saveValuesFromSaveFile();
}

void ZUV_SharedClass::loadValuesFromSaveFile() {
    using S = ZUV_SaveAndroid;
    // Called for its effect: the first use reads the file into the static fields copied below.
    S::Inst();
    copyArray(maComponentTimes, S::maComponentTimes);
    // Slots beyond the saved ones have no stored value and start empty; copyArray would read past
    // the record's array here.
    for (int i = 0; i < kPitStopTimes; ++i) maPitStopTimes[i] = i < kSavedPitStopTimes ? S::maPitStopTimes[i] : kInf;
    copyArray(maSkillJackTimes, S::maSkillJackTimes);
    copyArray(maSkillTireTimes, S::maSkillTireTimes);
    copyArray(maSkillFuelTimes, S::maSkillFuelTimes);
    copyArray(maUnlockedcars, S::maUnlockedcars);
    copyArray(maNewCars, S::maNewCars);
    nCarType = S::nCarType;
    bIsSoundOn = S::bIsSoundOn;
    bIsFirstPlay = S::bIsFirstPlay;
    nCompletedPit = S::nCompletedPit;
    nGCWin = S::nGCWin;
    bSkillGasDone = S::bSkillGasDone;
    bSkillTiresDone = S::bSkillTiresDone;
    bSkillJackDone = S::bSkillJackDone;
    nNightRacer = S::nNightRacer;
    m_progressLoaded = true;
}

void ZUV_SharedClass::saveValuesFromSaveFile() {
    using S = ZUV_SaveAndroid;
    // Fetched before the copies, because a first Inst() resets and reads the static fields and
    // would overwrite them. Fields not copied here, such as maCarsDone and bestOnlineScores, keep
    // the record's values and are written back unchanged.
    S* record = S::Inst();
    copyArray(S::maComponentTimes, maComponentTimes);
    copyArray(S::maPitStopTimes, maPitStopTimes);  // the first 10 slots
    copyArray(S::maSkillJackTimes, maSkillJackTimes);
    copyArray(S::maSkillTireTimes, maSkillTireTimes);
    copyArray(S::maSkillFuelTimes, maSkillFuelTimes);
    copyArray(S::maUnlockedcars, maUnlockedcars);
    copyArray(S::maNewCars, maNewCars);
    S::nCarType = nCarType;
    S::bIsSoundOn = bIsSoundOn;
    S::bIsFirstPlay = bIsFirstPlay;
    S::nCompletedPit = nCompletedPit;
    S::nGCWin = nGCWin;
    S::bSkillGasDone = bSkillGasDone;
    S::bSkillTiresDone = bSkillTiresDone;
    S::bSkillJackDone = bSkillJackDone;
    // The result is not passed on to the caller; after a failed write the record itself stays
    // pending.
    record->saveGame();
}
