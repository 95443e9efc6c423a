// The round the local player has just finished, as the pit stop left it in the settings store. The
// round summary, the match screen and the turn submission all read it through fromSettings(), so the
// keys the pit stop writes are named in one place.
#pragma once

#include <string>

struct PlayedRound {
    // The six section times in the order the match document keeps them.
    enum Section { kReaction, kLeftSide, kRightSide, kTires, kJack, kFuel, kSectionCount };

    float totalTime = 0;
    int looseNuts = 0;
    std::string detail;  // the six section times, "%f" joined by ";"
    float sectionTimes[kSectionCount] = {};

    static PlayedRound fromSettings();
    // The pit stop has recorded a time for this round.
    bool played() const { return totalTime > 0; }
};
