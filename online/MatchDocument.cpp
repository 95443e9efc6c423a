/*
 * Builds, edits and reads the JSON text of a match, and turns it into a record seen from one
 * player's side. The document stores its data by creator and opponent, while the record holds "my"
 * and "opp" fields, so the conversion gathers both sides first and swaps them at the end if
 * needed. Reads go through one string reader with a length limit, and numbers are parsed from its
 * result. The key builders are shared by creation and reading, which keeps the member names the
 * same in both.
 */
#include "online/MatchDocument.h"

#include <cJSON.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "online/readJsonString.h"

namespace {

// atoi that saturates instead of overflowing.
int parseInt(const std::string& text) {
    // strtol reads leading digits and gives 0 when there are none, so an empty member becomes 0.
    // Where long is wider than int the checks below do the clamping: "3000000000" gives INT_MAX.
    // Where it is not, strtol itself stops at the limits.
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// strtod as a float; anything a float cannot hold (inf, nan, 1e300) reads 0.
float parseFloat(const std::string& text) {
    double value = std::strtod(text.c_str(), nullptr);
    // The range is checked before the cast because converting a double too large for a float is
    // undefined. strtod also accepts words such as "inf" and "nan", which would otherwise spread
    // through the sums and averages.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX)) return 0.0f;
    return float(value);
}

std::string printFloat(float value) {
    // The largest float needs 39 digits before the point and 6 after it, so 64 bytes hold any
    // value with its sign.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", double(value));
    return buffer;
}

// The format must take exactly one int; the result of each key builder below fits the buffer with
// any int.
std::string roundKey(const char* format, int round) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, round);
    return buffer;
}

// sum / count, or 0 when there is nothing to divide by (a round that was never played).
float averageOver(float sum, int count) { return count > 0 ? sum / float(count) : 0.0f; }

}  // namespace

std::string MatchDocument::collectionOf(const std::string& userName) { return kCollectionPrefix + userName; }

std::string MatchDocument::scoreKey(bool creator, int round) {
    return roundKey(creator ? "user_score_%d" : "opp_score_%d", round);
}

std::string MatchDocument::detailKey(bool creator, int round) {
    return roundKey(creator ? "detail_user_score%d" : "detail_opp_score%d", round);
}

std::string MatchDocument::looseNutsKey(bool creator, int round) {
    return roundKey(creator ? "user_loose_nuts_%d" : "opp_loose_nuts_%d", round);
}

std::string MatchDocument::detailString(float reaction, float leftSide, float rightSide, float tires, float jack,
                                        float fuel) {
    const float parts[] = {reaction, leftSide, rightSide, tires, jack, fuel};
    std::string text;
    for (float part : parts) {
        // A printed number is never empty, so empty text means the first part. Times 1.5 and 2
        // start the string as "1.500000;2.000000".
        if (!text.empty()) text += ';';
        text += printFloat(part);
    }
    return text;
}

std::string MatchDocument::create(const std::string& gameId, const std::string& creator, const std::string& opponent,
                                  int oppTroubleMaker, int oppTroubleMakerRound) {
    // cJSON copies the names and values it is given, so the temporary strings passed below may die
    // at once. If the object cannot be allocated, the result is an empty string.
    cJSON* doc = cJSON_CreateObject();
    cJSON_AddStringToObject(doc, "game_id", gameId.c_str());
    cJSON_AddStringToObject(doc, "game_user", creator.c_str());
    cJSON_AddStringToObject(doc, "game_opp", opponent.c_str());
    cJSON_AddStringToObject(doc, "game_state", "active");
    // The creator moves first, and the turn count starts at 1 because it is the number of the
    // current round.
    cJSON_AddStringToObject(doc, "game_next_move", creator.c_str());
    cJSON_AddStringToObject(doc, "game_winner", "none");
    cJSON_AddStringToObject(doc, "game_turn_count", "1");
    cJSON_AddStringToObject(doc, "game_trouble_maker", "0");
    cJSON_AddStringToObject(doc, "trouble_maker_round", "0");
    cJSON_AddStringToObject(doc, "game_opp_trouble_maker", std::to_string(oppTroubleMaker).c_str());
    cJSON_AddStringToObject(doc, "trouble_maker_opp_round", std::to_string(oppTroubleMakerRound).c_str());
    for (int round = 1; round <= kRounds; ++round) {
        cJSON_AddStringToObject(doc, scoreKey(true, round).c_str(), "0");
        cJSON_AddStringToObject(doc, scoreKey(false, round).c_str(), "0");
        // Six zeros, one for each section time that detailString joins.
        cJSON_AddStringToObject(doc, detailKey(true, round).c_str(), "0;0;0;0;0;0");
        cJSON_AddStringToObject(doc, detailKey(false, round).c_str(), "0;0;0;0;0;0");
        cJSON_AddStringToObject(doc, looseNutsKey(true, round).c_str(), "0");
        cJSON_AddStringToObject(doc, looseNutsKey(false, round).c_str(), "0");
    }
    std::string text = print(doc);
    cJSON_Delete(doc);
    return text;
}

cJSON* MatchDocument::parse(const std::string& json) {
    cJSON* doc = cJSON_ParseWithLength(json.data(), json.size());
    // Valid JSON such as "[]" or "5" is refused here, and freed, since callers get only the null
    // pointer and could not free it themselves.
    if (doc && !cJSON_IsObject(doc)) {
        cJSON_Delete(doc);
        return nullptr;
    }
    return doc;
}

std::string MatchDocument::print(const cJSON* document) {
    if (!document) return {};
    char* text = cJSON_PrintUnformatted(document);
    if (!text) return {};
    std::string out = text;
    // The text was allocated by cJSON, so it goes back through cJSON_free once copied.
    cJSON_free(text);
    return out;
}

std::string MatchDocument::readString(const cJSON* document, const char* key) {
    std::string value = readJsonString(document, key);
    // A value of exactly 1024 bytes is still accepted; a longer one is dropped whole, not cut, so
    // no half value is parsed.
    if (value.size() > kMaxMemberBytes) return {};
    return value;
}

int MatchDocument::readInt(const cJSON* document, const char* key) { return parseInt(readString(document, key)); }

float MatchDocument::readFloat(const cJSON* document, const char* key) { return parseFloat(readString(document, key)); }

void MatchDocument::setString(cJSON* document, const char* key, const std::string& value) {
    if (!document || !key) return;
    // Replacing keeps the member's place and avoids a second member with the same key. cJSON takes
    // ownership of the new string and frees the old one.
    if (cJSON_GetObjectItemCaseSensitive(document, key))
        cJSON_ReplaceItemInObjectCaseSensitive(document, key, cJSON_CreateString(value.c_str()));
    else
        cJSON_AddStringToObject(document, key, value.c_str());
}

float MatchDocument::penalisedTime(const std::string& total, const std::string& looseNuts) {
    // A total of "30.5" with "3" loose nuts gives 30.5 + 1.5 = 32.
    return penalisedTime(parseFloat(total), parseInt(looseNuts));
}

bool MatchDocument::toGameProperties(const std::string& json, const std::string& userName, GameProperties& out,
                                     MatchStanding* standing) {
    cJSON* doc = parse(json);
    if (!doc) return false;
    // The parsed document lives only for this call, which works because the record holds its own
    // copies of the strings. It is freed whether or not the conversion succeeds.
    bool ok = toGameProperties(doc, userName, out, standing);
    cJSON_Delete(doc);
    return ok;
}

bool MatchDocument::toGameProperties(const cJSON* doc, const std::string& userName, GameProperties& out,
                                     MatchStanding* standing) {
    if (!doc || !cJSON_IsObject(doc)) return false;
    const std::string nextMove = readString(doc, "game_next_move");
    const std::string turnCount = readString(doc, "game_turn_count");
    const std::string state = readString(doc, "game_state");
    const std::string gameId = readString(doc, "game_id");
    const std::string oppMember = readString(doc, "game_opp");
    const std::string userMember = readString(doc, "game_user");
    const std::string winner = readString(doc, "game_winner");
    const int creatorTrouble = readInt(doc, "game_trouble_maker");
    const int creatorTroubleRound = readInt(doc, "trouble_maker_round");
    const int oppTrouble = readInt(doc, "game_opp_trouble_maker");
    const int oppTroubleRound = readInt(doc, "trouble_maker_opp_round");
    // Both checks come before anything is written, so on false `out` and `standing` keep their
    // earlier values.
    if (userMember.empty() || oppMember.empty()) return false;
    const bool active = state == "active";
    if (!active && state != "end") return false;

    // Both sides as stored (c: creator, o: opponent) and their penalised sums.
    std::vector<std::string> cScores, oScores, cNuts, oNuts, cDetails, oDetails;
    // The sums include the loose nut penalty, while the score lists keep the times as stored.
    float sumCreator = 0.0f, sumOpponent = 0.0f;
    int playedCreator = 0, playedOpponent = 0;  // rounds with a stored time
    for (int round = 1; round <= kRounds; ++round) {
        cScores.push_back(readString(doc, scoreKey(true, round).c_str()));
        oScores.push_back(readString(doc, scoreKey(false, round).c_str()));
        cDetails.push_back(readString(doc, detailKey(true, round).c_str()));
        oDetails.push_back(readString(doc, detailKey(false, round).c_str()));
        cNuts.push_back(readString(doc, looseNutsKey(true, round).c_str()));
        oNuts.push_back(readString(doc, looseNutsKey(false, round).c_str()));
        sumCreator += penalisedTime(cScores.back(), cNuts.back());
        sumOpponent += penalisedTime(oScores.back(), oNuts.back());
        // A new match stores "0" for every score, so only a time above 0 counts as a played round.
        if (parseFloat(cScores.back()) > 0) ++playedCreator;
        if (parseFloat(oScores.back()) > 0) ++playedOpponent;
    }

    // Decides which stored side becomes "my" side. Any name other than the creator's gets the
    // opponent's view.
    const bool localIsCreator = userName == userMember;
    GameProperties props;
    props.gameId = gameId;
    props.oppName = localIsCreator ? oppMember : userMember;
    float avgCreator = 0.0f, avgOpponent = 0.0f;
    if (active) {
        // The player to move has not played the current round yet, so it counts one round less.
        const int tc = parseInt(turnCount);
        // The creator opens each round, so while the creator is to move neither player has a time
        // for the current one and both divide by the count less one. In round 1 that is 0, and
        // averageOver gives 0.
        if (nextMove == userMember) {
            avgCreator = averageOver(sumCreator, tc - 1);
            avgOpponent = averageOver(sumOpponent, tc - 1);
        } else {
            // The creator has played the current round and the opponent has not. In round 2,
            // creator times of 30 and 32 average 62 / 2 = 31, while the opponent's single 33 stays
            // 33 / 1.
            avgCreator = averageOver(sumCreator, tc);
            avgOpponent = averageOver(sumOpponent, tc - 1);
        }
        props.turnCount = turnCount;
    } else {
        // A match ended by a resignation has rounds nobody played: the average is over the rounds
        // each player did play, not a third of the sum.
        avgCreator = averageOver(sumCreator, playedCreator);
        // If the opponent resigned after one round of 33, the average is 33 / 1, not 11.
        avgOpponent = averageOver(sumOpponent, playedOpponent);
        props.turnCount = "1";
        // Relies on oppName being set above: the local player has lost only when the winner is the
        // other player.
        props.resultText = props.oppName != winner ? "You Won" : "You Lost";
    }
    // The average goes in as a fourth entry after the three rounds, so the score lists are one
    // longer than the loose nut and detail lists.
    cScores.push_back(printFloat(avgCreator));
    oScores.push_back(printFloat(avgOpponent));

    // From here creator and opponent become "my" and "opp". Each pair must use the same test, or
    // one player's times would appear beside the other's nuts.
    props.myScores = localIsCreator ? cScores : oScores;
    props.oppScores = localIsCreator ? oScores : cScores;
    props.myLooseNuts = localIsCreator ? cNuts : oNuts;
    props.oppLooseNuts = localIsCreator ? oNuts : cNuts;
    props.myDetails = localIsCreator ? cDetails : oDetails;
    props.oppDetails = localIsCreator ? oDetails : cDetails;
    props.myTroubleMaker = localIsCreator ? creatorTrouble : oppTrouble;
    props.myTroubleMakerRound = localIsCreator ? creatorTroubleRound : oppTroubleRound;
    props.oppTroubleMaker = localIsCreator ? oppTrouble : creatorTrouble;
    props.oppTroubleMakerRound = localIsCreator ? oppTroubleRound : creatorTroubleRound;
    // The finished record is handed over in one step, after everything that can fail.
    out = std::move(props);
    if (standing)
        *standing = !active ? MatchStanding::Completed
                            : (nextMove == userName ? MatchStanding::MyTurn : MatchStanding::TheirTurn);
    return true;
}
