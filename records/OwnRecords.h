// The player's own statistics on the records screen, read from the settings store, and their
// label texts (labels 601 to 607).
#pragma once

#include <string>

namespace tvo::records {

inline constexpr int kFirstStatTag = 601;
inline constexpr int kNameTag = 607;

struct OwnRecords {
    int pitstopsMade = 0;      // "pistop_made": online rounds completed
    int matchesWon = 0;        // "matches_won"
    int allMatches = 0;        // "all_matches"
    float fastestPitstop = 0;  // "fastest_pitstop" (0.0 before any online round)
    int winStreak = 0;         // "win_streak"
    float bestMatchAvg = 0;    // "best_match_avg" (0.0 before any match)
    std::string userName;      // "user_name" ("Player" while never written)

    static OwnRecords read();
    // matches won of all matches x 100; 0 while no match has been played.
    double winPercentage() const;
    // The text of label 601 to 607 ("%d ", "%d ", "%.2f %% ", "%.3f ", "%d ", "%.3f ", the name).
    std::string labelText(int tag) const;
};

}  // namespace tvo::records
