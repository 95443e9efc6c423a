/*
 * Decides whether a write of a match record is legal, answering with an empty string for yes and a
 * message for no. checkNewMatch tests a first document against fixed start values. checkMove works
 * out which members differ between the stored and the proposed document, and from these and the
 * proposed state picks one of three checks: resignation, trouble maker choice or round. Who may
 * act, and in which round, is read from the stored document. The code keeps no state of its own;
 * proofs come in through the caller's lookup.
 */
#include "server/MatchRules.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "server/Json.h"

namespace svc {

namespace {

constexpr size_t kMaxMemberBytes = 1024;  // longer members read as missing, as the game reads them

// A member as the game reads it: the string, or "" when missing, not a string or too long.
std::string text(const cJSON* doc, const char* key) {
    const char* v = stringMember(doc, key);
    if (!v || std::strlen(v) > kMaxMemberBytes) return {};
    return v;
}

// Reads leading digits: "12x" gives 12, and empty or unreadable text gives 0. Values beyond int
// are held at its limits instead of wrapping.
int readInt(const std::string& t) {
    long v = std::strtol(t.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// Infinity, NaN and values beyond float's range, such as "1e39", count as 0. A NaN would otherwise
// make the comparison in winnerOf false and hand the win to the creator.
float readFloat(const std::string& t) {
    double v = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return 0.0f;
    return float(v);
}

std::string roundKey(const char* format, int round) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, round);
    return buffer;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Every member must be a string and named once: readers take the first of a name, so a second one
// could show one player a different round than the other.
std::string shapeProblem(const cJSON* doc) {
    std::set<std::string> seen;
    for (const cJSON* m = doc->child; m; m = m->next) {
        if (!m->string) return "a match member has no name";
        if (!seen.insert(m->string).second) return "member " + quoted(m->string) + " appears twice";
        if (!cJSON_IsString(m)) return "member " + quoted(m->string) + " must be a string";
    }
    return {};
}

// Names of the members whose values differ (a missing member differs from any present one).
std::set<std::string> changedMembers(const cJSON* a, const cJSON* b) {
    // Names come from both documents, so a member dropped from b counts as changed just like an
    // added one: a write has to carry the whole record.
    std::set<std::string> names, changed;
    for (const cJSON* m = a->child; m; m = m->next)
        if (m->string) names.insert(m->string);
    for (const cJSON* m = b->child; m; m = m->next)
        if (m->string) names.insert(m->string);
    for (const std::string& n : names) {
        const char* x = stringMember(a, n.c_str());
        const char* y = stringMember(b, n.c_str());
        // stringMember gives null for a value that is not a string too, so such a member counts as
        // changed even when both sides agree.
        if (!x || !y || std::strcmp(x, y) != 0) changed.insert(n);
    }
    return changed;
}

// The first changed member outside `allowed`, or "".
std::string outside(const std::set<std::string>& changed, const std::set<std::string>& allowed) {
    for (const std::string& n : changed)
        if (!allowed.count(n)) return n;
    return {};
}

// Compares text, not numbers: "01" does not pass for "1". A missing member reads as empty and
// appears so in the message.
std::string expect(const cJSON* doc, const char* key, const std::string& wanted) {
    std::string got = text(doc, key);
    if (got == wanted) return {};
    return quoted(key) + " must be " + quoted(wanted) + ", not " + quoted(got);
}

// Exactly one character, so "03" fails although readInt would take it as 3.
bool isCode(const std::string& t, char low, char high) { return t.size() == 1 && t[0] >= low && t[0] <= high; }

// Asks nothing about the turn, so a player may also resign while the other is to move. When the
// creator resigns, the winner must name the opponent, and the scores have to stay as stored.
std::string checkResignation(const cJSON* proposed, const std::set<std::string>& changed, const std::string& other) {
    std::string why;
    if (!(why = expect(proposed, "game_winner", other)).empty()) return "a resignation: " + why;
    if (!(why = expect(proposed, "game_next_move", "over")).empty()) return "a resignation: " + why;
    std::string extra = outside(changed, {"game_state", "game_winner", "game_next_move"});
    if (!extra.empty()) return "a resignation changes only the state, the winner and the move, not " + quoted(extra);
    return {};
}

std::string checkTroubleMakerChoice(const cJSON* stored, const cJSON* proposed, const std::string& caller,
                                    const std::string& opponent) {
    if (caller != opponent) return "only the opponent chooses the creator's trouble maker";
    // Turn count 1 with the move at the opponent means that the creator has played round 1 and the
    // opponent has not.
    if (text(stored, "game_next_move") != opponent || text(stored, "game_turn_count") != "1")
        return "the creator's trouble maker is chosen before the opponent's first round";
    // A missing member reads as 0 and leaves the choice open.
    if (readInt(text(stored, "game_trouble_maker")) != 0) return "the creator's trouble maker is chosen already";
    if (!isCode(text(proposed, "game_trouble_maker"), '0', '3')) return "\"game_trouble_maker\" must be 0 to 3";
    // The creator's round 1 is already played at this point, so only rounds 2 and 3 are left.
    if (!isCode(text(proposed, "trouble_maker_round"), '2', '3')) return "\"trouble_maker_round\" must be 2 or 3";
    return {};
}

std::string checkRound(const cJSON* stored, const cJSON* proposed, const std::set<std::string>& changed,
                       const std::string& caller, const std::string& creator, const std::string& opponent,
                       const MatchRules::ProvenLookup* proven) {
    if (text(stored, "game_next_move") != caller) return "it is not " + caller + "'s turn";
    const std::string tcText = text(stored, "game_turn_count");
    const int tc = readInt(tcText);
    // An unreadable count reads as 0 and stops here, which also keeps the keys below within the
    // rounds that exist.
    if (tc < 1 || tc > MatchRules::kRounds) return "the match has no round to play";
    const bool isCreator = caller == creator;
    const std::string score = MatchRules::scoreKey(isCreator, tc), nuts = MatchRules::looseNutsKey(isCreator, tc),
                      detail = MatchRules::detailKey(isCreator, tc);
    // The slot's keys come from the stored turn count, so a write cannot reach back to an earlier
    // round or ahead to a later one.
    std::string extra = outside(changed, {score, nuts, detail, "game_next_move", "game_turn_count", "game_state",
                                          "game_winner"});
    if (!extra.empty())
        return "round " + std::to_string(tc) + " of " + caller + " may not change " + quoted(extra) +
               " (only the round's own slot, in order)";
    std::string why;
    // This holds for the last round too: the opponent's round 3 passes the move to the creator,
    // not to "over", and that is how checkMove tells a played end from a resignation.
    if (!(why = expect(proposed, "game_next_move", isCreator ? opponent : creator)).empty()) return why;
    const bool ends = !isCreator && tc == MatchRules::kRounds;
    // In round 2 the creator's move leaves the count at "2" and the opponent's makes it "3". After
    // the opponent's round 3 it stays "3", as no fourth round follows.
    const std::string nextTc = isCreator || ends ? tcText : std::to_string(tc + 1);
    if (!(why = expect(proposed, "game_turn_count", nextTc)).empty()) return why;
    if (!(why = expect(proposed, "game_state", ends ? "end" : "active")).empty()) return why;
    // The opponent's last score is only in the proposed document, so the winner is computed from
    // that one; the test on extra has shown the other five rounds to be unchanged. Before the end
    // the stored winner has to stay.
    const std::string winner = ends ? MatchRules::winnerOf(proposed) : text(stored, "game_winner");
    if (!(why = expect(proposed, "game_winner", winner)).empty()) return why;
    if (!proven) return {};
    // The proof's texts must match character for character: "30.50" does not pass for "30.5". The
    // slot is tested even when it did not change, so the turn cannot be passed on without a proof.
    std::optional<ProvenRound> p = (*proven)(caller, tc);
    if (!p) return "round " + std::to_string(tc) + " of " + caller + " has no verified proof";
    if (text(proposed, score.c_str()) != p->total)
        return quoted(score) + " must be the verified time " + quoted(p->total);
    if (text(proposed, nuts.c_str()) != p->looseNuts)
        return quoted(nuts) + " must be the verified loose nuts " + quoted(p->looseNuts);
    if (text(proposed, detail.c_str()) != p->detail)
        return quoted(detail) + " must be the verified section times " + quoted(p->detail);
    return {};
}

}  // namespace

std::string MatchRules::scoreKey(bool creator, int round) {
    return roundKey(creator ? "user_score_%d" : "opp_score_%d", round);
}

std::string MatchRules::looseNutsKey(bool creator, int round) {
    return roundKey(creator ? "user_loose_nuts_%d" : "opp_loose_nuts_%d", round);
}

// No underscore stands before the number, unlike in the other two keys: detail_user_score2 beside
// user_score_2.
std::string MatchRules::detailKey(bool creator, int round) {
    return roundKey(creator ? "detail_user_score%d" : "detail_opp_score%d", round);
}

// For example, "30.25" with "2" loose nuts gives 30.25 + 0.5 * 2 = 31.25. Missing members count as
// 0.
float MatchRules::penalisedTime(const cJSON* doc, bool creator, int round) {
    return readFloat(text(doc, scoreKey(creator, round).c_str())) +
           kLooseNutPenalty * float(readInt(text(doc, looseNutsKey(creator, round).c_str())));
}

std::string MatchRules::winnerOf(const cJSON* doc) {
    // The same additions in the same order as the game's turn code: the opponent's last round first.
    float opp = penalisedTime(doc, false, kRounds);
    float user = 0.0f;
    // Float sums round at each step, so another order could change the last bit and with it a
    // close result. The opponent's rounds are added as 3, 1, 2 and the creator's as 1, 2, 3.
    for (int n = 1; n <= kRounds; ++n) {
        if (n < kRounds) opp += penalisedTime(doc, false, n);
        user += penalisedTime(doc, true, n);
    }
    return opp < user ? text(doc, "game_opp") : text(doc, "game_user");
}

std::string MatchRules::checkNewMatch(const cJSON* doc, const std::string& caller) {
    if (!cJSON_IsObject(doc)) return "a match is a JSON object";
    std::string why = shapeProblem(doc);
    if (!why.empty()) return why;
    if (text(doc, "game_id").empty()) return "a match needs a \"game_id\"";
    if (text(doc, "game_user") != caller) return "a new match names its creator, the caller, as \"game_user\"";
    const std::string opp = text(doc, "game_opp");
    // The players must differ because the later checks tell creator from opponent by name alone.
    if (opp.empty() || opp == caller) return "a new match names another player as \"game_opp\"";
    if (!(why = expect(doc, "game_state", "active")).empty()) return "a new match: " + why;
    if (!(why = expect(doc, "game_next_move", caller)).empty()) return "a new match: " + why;
    if (!(why = expect(doc, "game_turn_count", "1")).empty()) return "a new match: " + why;
    // Members the game always writes but older documents may lack: missing reads as the start value.
    auto startValue = [&](const char* key, const char* value) -> std::string {
        // shapeProblem has already refused values that are not strings, so null means missing
        // here.
        const char* v = stringMember(doc, key);
        if (!v || std::strcmp(v, value) == 0) return {};
        return "a new match starts with " + quoted(key) + " = " + quoted(value);
    };
    if (!(why = startValue("game_winner", "none")).empty()) return why;
    if (!(why = startValue("game_trouble_maker", "0")).empty()) return why;
    if (!(why = startValue("trouble_maker_round", "0")).empty()) return why;
    // This member and the next may already hold a choice in a new match. No check behind checkMove
    // lists them as changeable, so they are fixed from then on.
    if (const char* v = stringMember(doc, "game_opp_trouble_maker"); v && !isCode(v, '0', '3'))
        return "\"game_opp_trouble_maker\" must be 0 to 3";
    if (const char* v = stringMember(doc, "trouble_maker_opp_round"); v && !isCode(v, '1', '3'))
        return "\"trouble_maker_opp_round\" must be 1 to 3";
    for (int n = 1; n <= kRounds; ++n) {
        for (bool creator : {true, false}) {
            if (!(why = startValue(scoreKey(creator, n).c_str(), "0")).empty()) return why;
            if (!(why = startValue(looseNutsKey(creator, n).c_str(), "0")).empty()) return why;
            if (!(why = startValue(detailKey(creator, n).c_str(), "0;0;0;0;0;0")).empty()) return why;
        }
    }
    return {};
}

std::string MatchRules::checkMove(const cJSON* stored, const cJSON* proposed, const std::string& caller,
                                  const ProvenLookup* proven) {
    if (!cJSON_IsObject(stored) || !cJSON_IsObject(proposed)) return "a match is a JSON object";
    std::string why = shapeProblem(proposed);
    if (!why.empty()) return why;
    std::set<std::string> changed = changedMembers(stored, proposed);
    // Comes before the tests on player and state, so repeating a write that is already stored is
    // no error, even after the match has ended.
    if (changed.empty()) return {};
    // The players are taken from the stored record, so a proposed document cannot write its sender
    // into the match.
    const std::string creator = text(stored, "game_user"), opponent = text(stored, "game_opp");
    if (caller != creator && caller != opponent) return "only the players of a match move in it";
    if (text(stored, "game_state") != "active") return "the match has ended: nothing more changes";
    const std::string other = caller == creator ? opponent : creator;
    // Has to come before checkRound, which would refuse "over" as the next move.
    if (text(proposed, "game_state") == "end" && text(proposed, "game_next_move") == "over")
        return checkResignation(proposed, changed, other);
    // changed is not empty here, so an empty result means that one or both of these members
    // changed and nothing else did.
    if (outside(changed, {"game_trouble_maker", "trouble_maker_round"}).empty())
        return checkTroubleMakerChoice(stored, proposed, caller, opponent);
    return checkRound(stored, proposed, changed, caller, creator, opponent, proven);
}

}  // namespace svc
