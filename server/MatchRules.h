// The turn rules of an online match, as the service enforces them on every write of a match record.
//
// A match is one JSON object of string members. The creator ("game_user") and the opponent ("game_opp")
// take turns: in round N the creator plays first ("user_score_N", "user_loose_nuts_N",
// "detail_user_scoreN"), then the opponent ("opp_*"); the opponent's round moves "game_turn_count" on,
// and the opponent's third round ends the match: the lower sum of round totals plus 0.5 s a loose nut
// wins, a tie goes to the creator. These are the game's own rules (its turn code writes exactly these
// members); the service must agree with it to the last bit, so the sums are taken in float as the game
// takes them.
//
// A write is legal when it is one of:
// - the caller's round: only the caller's slot of the round to play changes, the move passes to the
//   other player, the counters and the end of the match are what the rules compute, and (when rounds are
//   verified) the slot's texts are exactly those of the caller's verified proof of that round;
// - the opponent's choice of the creator's trouble maker, before the opponent's first round;
// - a resignation by either player of an active match;
// - no change at all.
// Anything else is refused with a message saying which member broke which rule.
#pragma once

#include <cJSON.h>

#include <functional>
#include <optional>
#include <string>

namespace svc {

// The texts a verified proof gave for one round.
struct ProvenRound {
    std::string total, looseNuts, detail;
};

class MatchRules {
public:
    static constexpr int kRounds = 3;
    static constexpr float kLooseNutPenalty = 0.5f;

    // The verified round of `player` in match `gameId`, or nothing when none is stored.
    using ProvenLookup = std::function<std::optional<ProvenRound>(const std::string& player, int round)>;

    // "" when `doc` is a legal new match of `caller`, else why not.
    static std::string checkNewMatch(const cJSON* doc, const std::string& caller);
    // "" when writing `proposed` over `stored` is a legal move of `caller`, else why not. `proven` is
    // null when rounds are not verified (the service runs without a referee).
    static std::string checkMove(const cJSON* stored, const cJSON* proposed, const std::string& caller,
                                 const ProvenLookup* proven);

    // The member names of round `round` for the creator or the opponent.
    static std::string scoreKey(bool creator, int round);
    static std::string looseNutsKey(bool creator, int round);
    static std::string detailKey(bool creator, int round);

    // The winner of a match whose six rounds are the stored ones: the lower penalised sum, the creator on
    // a tie.
    static std::string winnerOf(const cJSON* doc);
    // The penalised time of one stored round, as the game reads it (strtod to float, atoi).
    static float penalisedTime(const cJSON* doc, bool creator, int round);
};

}  // namespace svc
