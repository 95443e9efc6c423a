// What a turn, a resignation and the opponent's trouble maker choice write into a match document.
// The hub fetches the document, hands it here, and sends the result to both copies; keeping the
// edits apart from the screens lets them be checked on plain documents.
//
// Documents come from the network: one that is not an active match of the signed-in player, or
// whose round number is outside 1 to 3, is left untouched (the functions answer false).
#pragma once

#include <cstdint>
#include <string>

#include "online/PlayedRound.h"

struct cJSON;

// What the hub sends after an edit.
struct MatchWrite {
    std::string gameId;
    std::string creator;    // "game_user"
    std::string opponent;   // "game_opp"
    std::string recipient;  // who is notified
    std::string alert;      // the notification text
    std::string json;       // the edited document, unformatted
    int roundOutcome = 0;   // 1 the local player won the match, 2 lost it, 4 the turn passed
    bool matchEnded = false;
};

class MatchTurn {
public:
    static constexpr const char* kPushSound = "Push-Notification-Lug-Nut-Tighten.wav";
    static constexpr const char* kPushBadge = "2";

    // Writes `round` as the local player's round, passes the move, advances the round or decides
    // the winner. Needs an active match in which `me` is to move.
    static bool submitRound(cJSON* document, const std::string& me, const PlayedRound& round, MatchWrite& out);
    // Ends an active match at once in favour of the other player.
    static bool resign(cJSON* document, const std::string& me, MatchWrite& out);
    // The opponent's choice: the creator meets `code` in round 2 or 3 (2 + the lowest bit of `random`).
    // Refused once a choice is stored ("trouble_maker_round" not "0"): a second pick never
    // overwrites the first.
    static bool chooseCreatorTroubleMaker(cJSON* document, int code, uint32_t random, MatchWrite& out);
    // The document already holds `round` as `me`'s round `tc` and the move has passed: a submission
    // whose first write reached the service before the second failed. `out` then carries the
    // document as it is, to be written to both copies again, and no notification.
    static bool holdsRound(const cJSON* document, const std::string& me, int tc, const PlayedRound& round,
                           MatchWrite& out);
};
