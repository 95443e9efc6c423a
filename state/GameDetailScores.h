// One round of one match: both players' section times and total, seven strings each, in the order
// reaction time, left side, right side, tires, jack, fuel, total.
#pragma once

#include <string>
#include <vector>

struct GameDetailScores {
    static constexpr int kEntries = 7;
    static constexpr int kTotalIndex = 6;

    std::vector<std::string> mine;
    std::vector<std::string> theirs;

    // A round nobody has played: seven "0" on both sides.
    static GameDetailScores zeros();
    // Both sides from a stored detail string and the stored round total (see splitDetail).
    static GameDetailScores fromRound(const std::string& myDetail, const std::string& myTotal,
                                      const std::string& theirDetail, const std::string& theirTotal);
    // The six section times of a detail string, split at each ";", followed by the total. A stored
    // string with fewer than six parts is filled up with "0" and one with more is cut to six, so the
    // list always has seven entries and the total is always the last.
    static std::vector<std::string> splitDetail(const std::string& detail, const std::string& total);
};
