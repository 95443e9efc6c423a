/*
 * Applies a player's move to a match document in place and fills a MatchWrite with what has to be
 * sent. The three editing functions run their checks before the first setString, so a refused
 * document stays unedited, although `out` may already hold the names. Printing comes last, so the
 * JSON carries the whole edit. The round number goes up only when the opponent submits, so a
 * creator's turn and the opponent's answer share one number. holdsRound edits nothing: it
 * recognises a round that submitRound wrote by building the same keys and the same text.
 */
#include "online/MatchTurn.h"

#include <cJSON.h>

#include <cstdio>

#include "online/MatchDocument.h"

namespace {

// The callers pass a widened float with "%f": at most a sign, 39 digits, the point and six
// decimals, which fits the buffer.
std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string printedInt(int value) { return std::to_string(value); }

// Reads the members every edit needs; false when the document is not a match both players name.
bool readPlayers(const cJSON* document, MatchWrite& out) {
    out.gameId = MatchDocument::readString(document, "game_id");
    out.creator = MatchDocument::readString(document, "game_user");
    out.opponent = MatchDocument::readString(document, "game_opp");
    return !out.gameId.empty() && !out.creator.empty() && !out.opponent.empty();
}

bool isActive(const cJSON* document) { return MatchDocument::readString(document, "game_state") == "active"; }

}  // namespace

bool MatchTurn::submitRound(cJSON* document, const std::string& me, const PlayedRound& round, MatchWrite& out) {
    if (!document || !readPlayers(document, out) || !isActive(document)) return false;
    if (me != out.creator && me != out.opponent) return false;
    // A turn that has already passed (a second device, a repeated answer) is not written twice.
    if (MatchDocument::readString(document, "game_next_move") != me) return false;
    // The number selects the keys written below, so it is bounded before the first edit.
    const int tc = MatchDocument::readInt(document, "game_turn_count");
    if (tc < 1 || tc > MatchDocument::kRounds) return false;

    const std::string nextMove = MatchDocument::readString(document, "game_next_move");
    // The move passes on the deciding turn too; holdsRound relies on it no longer being with `me`.
    MatchDocument::setString(document, "game_next_move", nextMove == out.creator ? out.opponent : out.creator);

    out.alert = me + " is waiting for your turn.";
    out.roundOutcome = 4;
    out.matchEnded = false;
    const bool creator = me != out.opponent;
    if (creator && tc == 1) out.alert = me + " has challenged you to a pit stop match!";
    out.recipient = creator ? out.opponent : out.creator;
    MatchDocument::setString(document, MatchDocument::scoreKey(creator, tc).c_str(),
                             printed("%f", double(round.totalTime)));
    MatchDocument::setString(document, MatchDocument::looseNutsKey(creator, tc).c_str(), printedInt(round.looseNuts));
    MatchDocument::setString(document, MatchDocument::detailKey(creator, tc).c_str(), round.detail);

    // A creator's turn leaves the number alone. The opponent's turn closes the round: 1 becomes 2,
    // 2 becomes 3, and at 3 the winner is decided.
    if (!creator) {
        if (tc < MatchDocument::kRounds) {
            MatchDocument::setString(document, "game_turn_count", printedInt(tc + 1));
        } else {
            // The opponent's third round ends the match: the lower penalised sum wins, a tie
            // goes to the creator.
            float opp = MatchDocument::penalisedTime(round.totalTime, round.looseNuts);
            float user = 0.0f;
            // The opponent's last round is already in `opp`, taken straight from `round`, so the
            // loop adds only rounds 1 and 2 for that side but all three for the creator. With
            // penalised times of 10 for this round and 12 and 11 before it, `opp` is 33; a creator
            // sum of 33 is not beaten, so the creator wins.
            for (int n = 1; n <= MatchDocument::kRounds; ++n) {
                if (n < MatchDocument::kRounds)
                    opp += MatchDocument::penalisedTime(
                        MatchDocument::readFloat(document, MatchDocument::scoreKey(false, n).c_str()),
                        MatchDocument::readInt(document, MatchDocument::looseNutsKey(false, n).c_str()));
                user += MatchDocument::penalisedTime(
                    MatchDocument::readFloat(document, MatchDocument::scoreKey(true, n).c_str()),
                    MatchDocument::readInt(document, MatchDocument::looseNutsKey(true, n).c_str()));
            }
            const bool oppWins = opp < user;
            MatchDocument::setString(document, "game_winner", oppWins ? out.opponent : out.creator);
            // Here `me` is the opponent, so the opponent's win is the local player's win.
            out.roundOutcome = oppWins ? 1 : 2;
            // The creator reads this: it says who won rather than only that the match is over.
            out.alert = oppWins ? me + " won your pit stop match. See the rounds!"
                                : "You won your pit stop match against " + me + "!";
            out.matchEnded = true;
            MatchDocument::setString(document, "game_state", "end");
        }
    }
    out.json = MatchDocument::print(document);
    return !out.json.empty();
}

// Either player may resign, whoever is to move. The "end" state makes isActive refuse later edits.
bool MatchTurn::resign(cJSON* document, const std::string& me, MatchWrite& out) {
    if (!document || !readPlayers(document, out) || !isActive(document)) return false;
    if (me != out.creator && me != out.opponent) return false;
    const std::string winner = me != out.opponent ? out.opponent : out.creator;
    MatchDocument::setString(document, "game_winner", winner);
    MatchDocument::setString(document, "game_next_move", "over");
    MatchDocument::setString(document, "game_state", "end");
    out.recipient = winner;
    out.alert = me + " resigned from the game. You win.";
    out.matchEnded = true;
    out.roundOutcome = 0;
    out.json = MatchDocument::print(document);
    return !out.json.empty();
}

bool MatchTurn::chooseCreatorTroubleMaker(cJSON* document, int code, uint32_t random, MatchWrite& out) {
    if (!document || !readPlayers(document, out) || !isActive(document)) return false;
    // The choice is made once: a stored round means a pick (or a skip) is already there.
    if (MatchDocument::readInt(document, "trouble_maker_round") != 0) return false;
    // A code outside 0 to 3 counts as 0, and a round is still stored for it, so this uses up the
    // one choice as well.
    if (code < 0 || code > 3) code = 0;
    MatchDocument::setString(document, "game_trouble_maker", printedInt(code));
    // The lowest bit picks the round: 6 gives 2 and 7 gives 3.
    MatchDocument::setString(document, "trouble_maker_round", printedInt(2 + int(random & 1u)));
    out.json = MatchDocument::print(document);
    return !out.json.empty();
}

bool MatchTurn::holdsRound(const cJSON* document, const std::string& me, int tc, const PlayedRound& round,
                           MatchWrite& out) {
    // An ended match is accepted here, unlike in the editing functions, because the opponent's
    // third round sets "end" itself.
    if (!document || !readPlayers(document, out)) return false;
    if (me != out.creator && me != out.opponent) return false;
    if (tc < 1 || tc > MatchDocument::kRounds) return false;
    const bool creator = me != out.opponent;
    // The time is compared as text in the format submitRound stores, so the digits lost by "%f"
    // cannot make the same round look different.
    const bool holds = MatchDocument::readString(document, MatchDocument::scoreKey(creator, tc).c_str()) ==
                           printed("%f", double(round.totalTime)) &&
                       MatchDocument::readString(document, MatchDocument::detailKey(creator, tc).c_str()) ==
                           round.detail &&
                       MatchDocument::readInt(document, MatchDocument::looseNutsKey(creator, tc).c_str()) ==
                           round.looseNuts &&
                       MatchDocument::readString(document, "game_next_move") != me;
    if (!holds) return false;
    out.matchEnded = MatchDocument::readString(document, "game_state") == "end";
    out.roundOutcome = !out.matchEnded ? 4 : (MatchDocument::readString(document, "game_winner") == me ? 1 : 2);
    out.recipient.clear();
    out.alert.clear();
    out.json = MatchDocument::print(document);
    return !out.json.empty();
}
