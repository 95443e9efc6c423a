// A round the local player finished in an online match, kept in the settings store until the
// service holds it: a failed look-up or a write the service could not take keeps it here, and the
// next attempt (leaving the round summary, the next list load, the next start of the hub) sends
// it again. The round can therefore never be played a second time, nor lost, while it waits.
#pragma once

#include <optional>
#include <string>

#include "online/PlayedRound.h"

struct PendingRound {
    std::string gameId;
    std::string player;  // the signed-in name that played it
    int turn = 0;        // the match's round, 1 to 3
    PlayedRound round;

    // The round the pit stop left in the settings, for that match and round.
    static PendingRound fromSettings(const std::string& gameId, const std::string& player, int turn);
    // The stored round; none when nothing waits or the stored text is not one (a damaged file).
    static std::optional<PendingRound> load();
    void store() const;
    static void clear();

    std::string serialise() const;
    static std::optional<PendingRound> parse(const std::string& text);
};
