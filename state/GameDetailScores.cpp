/*
 * Builds both sides of a round as seven-entry lists, either all "0" or from stored strings, with
 * each player's pair going through splitDetail on its own.
 */
#include "state/GameDetailScores.h"

GameDetailScores GameDetailScores::zeros() {
    GameDetailScores round;
    round.mine.assign(kEntries, "0");
    round.theirs.assign(kEntries, "0");
    return round;
}

GameDetailScores GameDetailScores::fromRound(const std::string& myDetail, const std::string& myTotal,
                                             const std::string& theirDetail, const std::string& theirTotal) {
    GameDetailScores round;
    round.mine = splitDetail(myDetail, myTotal);
    round.theirs = splitDetail(theirDetail, theirTotal);
    return round;
}

std::vector<std::string> GameDetailScores::splitDetail(const std::string& detail, const std::string& total) {
    std::vector<std::string> parts;
    std::string buffer;
    for (char c : detail) {
        if (c == ';') {
            parts.push_back(buffer);
            buffer.clear();
        } else {
            buffer += c;
        }
    }
    // The last part has no ";" after it, so it is added here. An empty detail string gives an
    // empty first entry, then five "0".
    parts.push_back(buffer);
    parts.resize(kTotalIndex, "0");
    parts.push_back(total);
    return parts;
}
