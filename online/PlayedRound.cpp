/*
 * Builds a PlayedRound from the values in the settings store, with 0 for a missing one, so a round
 * without a recorded total answers false to played().
 */
#include "online/PlayedRound.h"

#include "engine/UserDefault.h"
#include "online/MatchDocument.h"
#include "state/SettingsKeys.h"

PlayedRound PlayedRound::fromSettings() {
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    PlayedRound round;
    round.totalTime = settings->getFloatForKey(SettingsKeys::kTotalTime, 0.0f);
    round.looseNuts = settings->getIntegerForKey(SettingsKeys::kLooseNugNuts, 0);
    // The order must follow the Section enum, because the loop stores by position and detailString
    // is then given the times by enum name.
    const char* sectionKeys[kSectionCount] = {SettingsKeys::kReactionTime,  SettingsKeys::kTimeLeftSide,
                                              SettingsKeys::kTimeRightSide, SettingsKeys::kTimeTires,
                                              SettingsKeys::kTimeJack,      SettingsKeys::kTimeFuel};
    for (int i = 0; i < kSectionCount; ++i) round.sectionTimes[i] = settings->getFloatForKey(sectionKeys[i], 0.0f);
    const float* t = round.sectionTimes;
    round.detail = MatchDocument::detailString(t[kReaction], t[kLeftSide], t[kRightSide], t[kTires], t[kJack],
                                               t[kFuel]);
    return round;
}
