/*
 * Takes a snapshot of the player's statistics from the settings store and turns single fields of
 * it into label texts. The snapshot doesn't follow the store: labelText() and winPercentage() work
 * on the copied fields alone, so a changed setting shows up only after another read().
 */
#include "records/OwnRecords.h"

#include <cstdio>

#include "engine/UserDefault.h"
#include "state/SettingsKeys.h"

namespace tvo::records {

namespace {

// `value` must have the type the format asks for, since snprintf can't check it. Text beyond 63
// characters is cut.
std::string printed(const char* format, auto value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

OwnRecords OwnRecords::read() {
    tvo::UserDefault* s = tvo::UserDefault::getInstance();
    OwnRecords r;
    r.pitstopsMade = s->getIntegerForKey(SettingsKeys::kPistopMade, 0);
    r.matchesWon = s->getIntegerForKey(SettingsKeys::kMatchesWon, 0);
    r.allMatches = s->getIntegerForKey(SettingsKeys::kAllMatches, 0);
    r.fastestPitstop = s->getFloatForKey(SettingsKeys::kFastestPitstop, SettingsKeys::kFastestPitstopDefaultInRecords);
    r.winStreak = s->getIntegerForKey(SettingsKeys::kWinStreak, 0);
    r.bestMatchAvg = s->getFloatForKey(SettingsKeys::kBestMatchAvg, SettingsKeys::kBestMatchAvgDefaultInRecords);
    r.userName = s->getStringForKey(SettingsKeys::kUserName, "Player");
    return r;
}

double OwnRecords::winPercentage() const {
    // Keeps the division away from zero on a store with no matches. With 3 won of 4 the result is
    // 75.0.
    if (allMatches <= 0) return 0.0;
    return double(matchesWon) / double(allMatches) * 100.0;
}

std::string OwnRecords::labelText(int tag) const {
    switch (tag) {
        case 601: return printed("%d ", pitstopsMade);
        case 602: return printed("%d ", matchesWon);
        case 603: return printed("%.2f %% ", winPercentage());
        case 604: return printed("%.3f ", double(fastestPitstop));
        case 605: return printed("%d ", winStreak);
        case 606: return printed("%.3f ", double(bestMatchAvg));
        case 607: return userName;
        // An unknown tag gives an empty text.
        default: return {};
    }
}

}  // namespace tvo::records
