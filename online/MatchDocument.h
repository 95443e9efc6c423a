// The match document: one JSON object per online match whose every value is a string (numbers
// included), stored in database "VUZORU" in the collections "games_" + creator and "games_" +
// opponent. This class names its members, builds a new document, reads and edits members, and
// turns a document into the GameProperties record the match screens use.
//
// Documents come from the network, so every reader here accepts anything: a document that is not
// an object, or whose players are missing, is skipped; a member that is missing, not a string or
// longer than kMaxMemberBytes reads as empty (a number read from it is 0).
#pragma once

#include <string>

#include "state/GameProperties.h"

struct cJSON;

// Where a match stands for the local player.
enum class MatchStanding {
    MyTurn,     // active, "game_next_move" is the local player
    TheirTurn,  // any other active match
    Completed,  // "game_state" is "end"
};

class MatchDocument {
public:
    static constexpr const char* kDatabase = "VUZORU";
    static constexpr const char* kCollectionPrefix = "games_";
    static constexpr int kRounds = 3;
    // Longer members are read as missing; no member the game writes comes near it.
    static constexpr size_t kMaxMemberBytes = 1024;
    static constexpr float kLooseNutPenalty = 0.5f;

    // "games_" + the user name.
    static std::string collectionOf(const std::string& userName);

    // Member names of round `round` (1 to 3) for the creator (`creator` true) or the opponent:
    // "user_score_%d" / "opp_score_%d", "detail_user_score%d" / "detail_opp_score%d" and
    // "user_loose_nuts_%d" / "opp_loose_nuts_%d".
    static std::string scoreKey(bool creator, int round);
    static std::string detailKey(bool creator, int round);
    static std::string looseNutsKey(bool creator, int round);

    // Six section times printed "%f" and joined by ";" in the stored order.
    static std::string detailString(float reaction, float leftSide, float rightSide, float tires, float jack,
                                    float fuel);

    // The unformatted text of a new match: the creator to move in round 1, every score "0", the
    // opponent meeting `oppTroubleMaker` in round `oppTroubleMakerRound`; members in the stored order.
    static std::string create(const std::string& gameId, const std::string& creator, const std::string& opponent,
                              int oppTroubleMaker, int oppTroubleMakerRound);

    // The parsed document when `json` is a JSON object, else nullptr (free with cJSON_Delete).
    static cJSON* parse(const std::string& json);
    // Unformatted text of a document.
    static std::string print(const cJSON* document);
    // A member's string (see the header comment for what reads as empty).
    static std::string readString(const cJSON* document, const char* key);
    // atoi / strtod of the member's string, so a missing member is 0. The int saturates instead of
    // overflowing; a value that is not finite reads 0.
    static int readInt(const cJSON* document, const char* key);
    static float readFloat(const cJSON* document, const char* key);
    // Sets a member to a string value, in place when it exists (its position kept), else appended.
    static void setString(cJSON* document, const char* key, const std::string& value);

    // Stored round total + 0.5 x loose nuts of that round, from the stored strings.
    static float penalisedTime(const std::string& total, const std::string& looseNuts);
    static float penalisedTime(float total, int looseNuts) { return total + kLooseNutPenalty * float(looseNuts); }

    // Builds the record of one match as `userName` sees it. False (the document is skipped) when the
    // text is not a JSON object, "game_user" or "game_opp" is empty, or "game_state" is neither
    // "active" nor "end". `standing` may be null.
    static bool toGameProperties(const std::string& json, const std::string& userName, GameProperties& out,
                                 MatchStanding* standing = nullptr);
    static bool toGameProperties(const cJSON* document, const std::string& userName, GameProperties& out,
                                 MatchStanding* standing = nullptr);
};
