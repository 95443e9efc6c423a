/*
 * Checks how match documents, JSON objects whose scores and counters are stored as strings, are
 * created, read, edited and turned into a GameProperties record for one of the two players. Most
 * record tests build their input with match(), which edits a freshly created document, and pass it
 * to MatchDocument::toGameProperties with the name of the player looking at it. The remaining
 * tests cover key names, penalty times, the splitting of round details and random match ids.
 * Parsed cJSON trees belong to the caller, so each one is deleted after use.
 */
#include <cJSON.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "online/MatchDocument.h"
#include "online/genRandomID.h"
#include "state/GameDetailScores.h"

namespace {

// A new match between "ann" (creator) and "bob" with the members of `edits` replaced (they move to
// the end of the document).
std::string match(const std::string& edits) {
    // The last two arguments, 2 and 3, become the opponent's trouble maker and its round; the
    // creator's own pair starts at "0". PerspectiveSwapsEveryPair relies on these values.
    cJSON* doc = MatchDocument::parse(MatchDocument::create("ABCDEFGHIJ", "ann", "bob", 2, 3));
    cJSON* changes = cJSON_Parse(edits.c_str());
    // If the edits do not parse, the loop has nothing to walk and the fresh match comes back
    // unchanged.
    for (cJSON* m = changes ? changes->child : nullptr; m; m = m->next) {
        // cJSON_AddItemToObject appends without replacing, so the old member has to go first.
        // Otherwise the key would appear twice and the old string, being first, would still be the
        // one read.
        cJSON_DeleteItemFromObjectCaseSensitive(doc, m->string);
        // The tree in `changes` still owns m and the loop still needs m->next, so a deep copy is
        // added. This is also what lets both trees be deleted separately below.
        cJSON_AddItemToObject(doc, m->string, cJSON_Duplicate(m, true));
    }
    cJSON_Delete(changes);
    std::string text = MatchDocument::print(doc);
    cJSON_Delete(doc);
    return text;
}

// Rounds the text to three decimals so that a case does not depend on how many digits the record
// stores. Text that is not a number becomes "0.000".
std::string fmt3(const std::string& value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", std::strtod(value.c_str(), nullptr));
    return buffer;
}

}  // namespace

// Runs each document through toGameProperties and compares the standing, texts and averages with a
// table. Rows with `kept` false expect the conversion to return false, and their remaining columns
// are only fillers.
TEST(MatchDocumentTest, RecordsFromDocumentsAsTheLocalPlayerSeesThem) {
    struct Case {
        const char* what;
        std::string json;
        const char* me;
        bool kept;
        MatchStanding standing;
        const char* oppName;
        const char* turnCount;
        const char* resultText;
        const char* myAverage;  // "%.3f" of the fourth score entry
        const char* oppAverage;
    };
    // An average adds 0.5 s per loose nut to the round times and divides by the rounds counted for
    // that player. In round 1 that is 30 + 2 * 0.5 = 31; in the completed loss ann has (30 + 30 +
    // 33) / 3 = 31 and bob, with one round, 3 / 1 = 3. The state "end" decides Completed even
    // where game_next_move still names a player, and completed records show turn count "1"
    // although two of the documents say "3" and "2".
    const Case cases[] = {
        {"fresh match, creator to move", match("{}"), "ann", true, MatchStanding::MyTurn, "bob", "1", "", "0.000",
         "0.000"},
        {"fresh match seen by the opponent", match("{}"), "bob", true, MatchStanding::TheirTurn, "ann", "1", "",
         "0.000", "0.000"},
        {"creator played round 1 (30 s, 2 loose nuts), opponent to move",
         match(R"({"user_score_1":"30.000000","user_loose_nuts_1":"2","game_next_move":"bob"})"), "ann", true,
         MatchStanding::TheirTurn, "bob", "1", "", "31.000", "0.000"},
        {"the same match seen by the opponent: the pairs swap",
         match(R"({"user_score_1":"30.000000","user_loose_nuts_1":"2","game_next_move":"bob"})"), "bob", true,
         MatchStanding::MyTurn, "ann", "1", "", "0.000", "31.000"},
        {"round 2, creator to move: both over one round",
         match(R"({"game_turn_count":"2","user_score_1":"20","opp_score_1":"22","opp_loose_nuts_1":"1"})"), "ann", true,
         MatchStanding::MyTurn, "bob", "2", "", "20.000", "22.500"},
        {"a score stored as a JSON number reads 0", match(R"({"user_score_1":30,"game_next_move":"bob"})"), "ann", true,
         MatchStanding::TheirTurn, "bob", "1", "", "0.000", "0.000"},
        {"completed, the other player won",
         match(R"({"game_state":"end","game_winner":"bob","game_turn_count":"3","user_score_1":"30",
                   "user_score_2":"30","user_score_3":"33","opp_score_1":"3"})"),
         "ann", true, MatchStanding::Completed, "bob", "1", "You Lost", "31.000", "3.000"},
        // A resignation ends a match with rounds nobody played: each average is over the rounds
        // that player played, not a third of the sum.
        {"completed by a resignation in round 2",
         match(R"({"game_state":"end","game_winner":"ann","game_next_move":"over","game_turn_count":"2",
                   "user_score_1":"30","user_score_2":"31","opp_score_1":"20","opp_loose_nuts_1":"2"})"),
         "ann", true, MatchStanding::Completed, "bob", "1", "You Won", "30.500", "21.000"},
        {"completed after the opponent resigned",
         match(R"({"game_state":"end","game_winner":"ann","game_next_move":"over"})"), "ann", true,
         MatchStanding::Completed, "bob", "1", "You Won", "0.000", "0.000"},
        {"completed, seen by the resigned opponent",
         match(R"({"game_state":"end","game_winner":"ann","game_next_move":"over"})"), "bob", true,
         MatchStanding::Completed, "ann", "1", "You Lost", "0.000", "0.000"},
        {"missing turn count: nothing to divide by", match(R"({"game_turn_count":null,"user_score_1":"9"})"), "ann",
         true, MatchStanding::MyTurn, "bob", "", "", "0.000", "0.000"},
        {"a score that is not a number", match(R"({"user_score_1":"1e999","game_next_move":"bob"})"), "ann", true,
         MatchStanding::TheirTurn, "bob", "1", "", "0.000", "0.000"},
        {"empty creator: skipped", match(R"({"game_user":""})"), "ann", false, {}, "", "", "", "", ""},
        {"opponent missing: skipped", match(R"({"game_opp":null})"), "ann", false, {}, "", "", "", "", ""},
        {"opponent a number: skipped", match(R"({"game_opp":7})"), "ann", false, {}, "", "", "", "", ""},
        {"other state: skipped", match(R"({"game_state":"paused"})"), "ann", false, {}, "", "", "", "", ""},
        {"huge creator name: skipped",
         match(R"({"game_user":")" + std::string(5000, 'x') + R"("})"),
         "ann",
         false,
         {},
         "",
         "",
         "",
         "",
         ""},
        {"not an object", R"(["game_user","ann"])", "ann", false, {}, "", "", "", "", ""},
        {"not JSON", R"({"game_user":"ann",)", "ann", false, {}, "", "", "", "", ""},
        {"empty text", "", "ann", false, {}, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Adds the row's description to any failure reported in this pass; the expectations below
        // do not name the case themselves.
        SCOPED_TRACE(c.what);
        GameProperties record;
        MatchStanding standing{};
        ASSERT_EQ(MatchDocument::toGameProperties(c.json, c.me, record, &standing), c.kept);
        // A rejected document has no promised record contents, so nothing further is compared.
        if (!c.kept) continue;
        EXPECT_EQ(standing, c.standing);
        EXPECT_EQ(record.gameId, "ABCDEFGHIJ");
        EXPECT_EQ(record.oppName, c.oppName);
        EXPECT_EQ(record.turnCount, c.turnCount);
        EXPECT_EQ(record.resultText, c.resultText);
        // These are assertions because index 3, the average after the three round scores, is read
        // just below. The loose nut and detail lists have no such fourth entry.
        ASSERT_EQ(record.myScores.size(), 4u);
        ASSERT_EQ(record.oppScores.size(), 4u);
        EXPECT_EQ(fmt3(record.myScores[3]), c.myAverage);
        EXPECT_EQ(fmt3(record.oppScores[3]), c.oppAverage);
        EXPECT_EQ(record.myLooseNuts.size(), 3u);
        EXPECT_EQ(record.oppLooseNuts.size(), 3u);
        EXPECT_EQ(record.myDetails.size(), 3u);
        EXPECT_EQ(record.oppDetails.size(), 3u);
    }
}

// Reads one document as ann and as bob. The creator's record is first pinned to literal values,
// then the opponent's record is compared with it crosswise, so a pair that fails to swap shows up.
TEST(MatchDocumentTest, PerspectiveSwapsEveryPair) {
    const std::string json = match(R"({"user_score_2":"11","opp_score_2":"12","user_loose_nuts_2":"1",
        "opp_loose_nuts_2":"4","detail_user_score2":"1;2;3;4;5;6","detail_opp_score2":"6;5;4;3;2;1",
        "game_trouble_maker":"1","trouble_maker_round":"2"})");
    GameProperties creator, opponent;
    ASSERT_TRUE(MatchDocument::toGameProperties(json, "ann", creator));
    ASSERT_TRUE(MatchDocument::toGameProperties(json, "bob", opponent));
    EXPECT_EQ(creator.myScores[1], "11");
    EXPECT_EQ(creator.oppScores[1], "12");
    EXPECT_EQ(creator.myLooseNuts[1], "1");
    EXPECT_EQ(creator.myDetails[1], "1;2;3;4;5;6");
    EXPECT_EQ(creator.myTroubleMaker, 1);
    EXPECT_EQ(creator.myTroubleMakerRound, 2);
    // This pair is not in the edits above: 2 and 3 come from the create call inside match().
    EXPECT_EQ(creator.oppTroubleMaker, 2);
    EXPECT_EQ(creator.oppTroubleMakerRound, 3);
    EXPECT_EQ(opponent.myScores[1], creator.oppScores[1]);
    EXPECT_EQ(opponent.oppScores[1], creator.myScores[1]);
    EXPECT_EQ(opponent.myLooseNuts, creator.oppLooseNuts);
    EXPECT_EQ(opponent.oppLooseNuts, creator.myLooseNuts);
    EXPECT_EQ(opponent.myDetails, creator.oppDetails);
    EXPECT_EQ(opponent.oppDetails, creator.myDetails);
    EXPECT_EQ(opponent.myTroubleMaker, creator.oppTroubleMaker);
    EXPECT_EQ(opponent.myTroubleMakerRound, creator.oppTroubleMakerRound);
    EXPECT_EQ(opponent.oppTroubleMaker, creator.myTroubleMaker);
    EXPECT_EQ(opponent.oppTroubleMakerRound, creator.myTroubleMakerRound);
}

// Both documents have ann against bob, so only the game id tells them apart. The score edited into
// the second must not appear in the first, which keeps the "0" from creation.
TEST(MatchDocumentTest, TwoMatchesAgainstTheSameOpponentStayTwoRecords) {
    GameProperties first, second;
    ASSERT_TRUE(MatchDocument::toGameProperties(match(R"({"game_id":"AAAAAAAAAA"})"), "ann", first));
    ASSERT_TRUE(
        MatchDocument::toGameProperties(match(R"({"game_id":"BBBBBBBBBB","user_score_1":"40"})"), "ann", second));
    EXPECT_EQ(first.gameId, "AAAAAAAAAA");
    EXPECT_EQ(second.gameId, "BBBBBBBBBB");
    EXPECT_EQ(first.myScores[0], "0");
    EXPECT_EQ(second.myScores[0], "40");
}

// Compares the printed text itself, so a changed order, spelling or default value fails even if
// the document still parses to the same members.
TEST(MatchDocumentTest, NewDocumentHasEveryMemberInOrder) {
    const std::string text = MatchDocument::create("QWERTYUIOP", "ann", "bob", 3, 2);
    const std::string head =
        R"({"game_id":"QWERTYUIOP","game_user":"ann","game_opp":"bob","game_state":"active",)"
        R"("game_next_move":"ann","game_winner":"none","game_turn_count":"1","game_trouble_maker":"0",)"
        R"("trouble_maker_round":"0","game_opp_trouble_maker":"3","trouble_maker_opp_round":"2",)"
        R"("user_score_1":"0","opp_score_1":"0","detail_user_score1":"0;0;0;0;0;0",)"
        R"("detail_opp_score1":"0;0;0;0;0;0","user_loose_nuts_1":"0","opp_loose_nuts_1":"0","user_score_2":"0",)";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = R"("user_loose_nuts_3":"0","opp_loose_nuts_3":"0"})";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    cJSON* doc = MatchDocument::parse(text);
    ASSERT_NE(doc, nullptr);
    // Eleven members describe the match, then each of three rounds adds score, detail and loose
    // nuts for both players: 11 + 18 = 29.
    EXPECT_EQ(cJSON_GetArraySize(doc), 11 + 6 * 3);
    // Names travel escaped, never as JSON syntax.
    cJSON_Delete(doc);
    // A quote and a backslash are the characters that would break the JSON if copied in raw;
    // parsing the text back must return the names unchanged.
    cJSON* odd = MatchDocument::parse(MatchDocument::create("X", "a\"b", "c\\d", 0, 1));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(MatchDocument::readString(odd, "game_user"), "a\"b");
    EXPECT_EQ(MatchDocument::readString(odd, "game_opp"), "c\\d");
    cJSON_Delete(odd);
}

TEST(MatchDocumentTest, MembersReadAndWritten) {
    cJSON* doc = MatchDocument::parse(
        R"({"n":"12abc","big":"99999999999","neg":"-99999999999","f":"1.5","inf":"inf","num":5,"dup":4,)"
        R"("dup":"second","k":"v","tail":"t"})");
    ASSERT_NE(doc, nullptr);
    // Integers are read from the leading digits of a string and clamped to the int range. A
    // missing member and a JSON number such as "num":5 both read as 0.
    EXPECT_EQ(MatchDocument::readInt(doc, "n"), 12);
    EXPECT_EQ(MatchDocument::readInt(doc, "big"), INT_MAX);
    EXPECT_EQ(MatchDocument::readInt(doc, "neg"), INT_MIN);
    EXPECT_EQ(MatchDocument::readInt(doc, "missing"), 0);
    EXPECT_EQ(MatchDocument::readInt(doc, "num"), 0);
    EXPECT_FLOAT_EQ(MatchDocument::readFloat(doc, "f"), 1.5f);
    EXPECT_EQ(MatchDocument::readFloat(doc, "inf"), 0.0f);
    // The first "dup" holds the number 4, so the reader passes over it and returns the next member
    // of that name that holds a string.
    EXPECT_EQ(MatchDocument::readString(doc, "dup"), "second");
    MatchDocument::setString(doc, "k", "w");      // in place
    MatchDocument::setString(doc, "dup", "one");  // the first one, which then is the string read
    MatchDocument::setString(doc, "new", "n");    // appended
    EXPECT_EQ(MatchDocument::readString(doc, "dup"), "one");
    // The exact text shows what the writes left alone: the second "dup" survives, "num" stays a
    // number, "k" keeps its place and "new" comes last.
    EXPECT_EQ(MatchDocument::print(doc),
              R"({"n":"12abc","big":"99999999999","neg":"-99999999999","f":"1.5","inf":"inf","num":5,"dup":"one",)"
              R"("dup":"second","k":"w","tail":"t","new":"n"})");
    cJSON_Delete(doc);
    EXPECT_EQ(MatchDocument::parse("[1]"), nullptr);
    EXPECT_EQ(MatchDocument::print(nullptr), "");
}

// In the key functions true selects the creator's "user" member and false the opponent's, whoever
// is looking, and rounds count from 1. Detail keys have no underscore before the round number,
// unlike the score and loose nut keys.
TEST(MatchDocumentTest, KeysDetailsAndPenalties) {
    EXPECT_EQ(MatchDocument::scoreKey(true, 1), "user_score_1");
    EXPECT_EQ(MatchDocument::scoreKey(false, 3), "opp_score_3");
    EXPECT_EQ(MatchDocument::detailKey(true, 2), "detail_user_score2");
    EXPECT_EQ(MatchDocument::detailKey(false, 1), "detail_opp_score1");
    EXPECT_EQ(MatchDocument::looseNutsKey(true, 3), "user_loose_nuts_3");
    EXPECT_EQ(MatchDocument::looseNutsKey(false, 2), "opp_loose_nuts_2");
    EXPECT_EQ(MatchDocument::collectionOf("ann"), "games_ann");
    EXPECT_EQ(MatchDocument::detailString(0.5f, 1, 2, 3, 4, 5.25f),
              "0.500000;1.000000;2.000000;3.000000;4.000000;5.250000");
    // Each loose nut costs half a second: 30 + 2 * 0.5 = 31. Empty or non-numeric text counts as 0
    // on either side, so "" with three nuts gives 1.5, and "nan" must not spread into the sum.
    EXPECT_FLOAT_EQ(MatchDocument::penalisedTime("30.000000", "2"), 31.0f);
    EXPECT_FLOAT_EQ(MatchDocument::penalisedTime("12.3", ""), 12.3f);
    EXPECT_FLOAT_EQ(MatchDocument::penalisedTime("", "3"), 1.5f);
    EXPECT_FLOAT_EQ(MatchDocument::penalisedTime("nan", "x"), 0.0f);
}

// A split keeps at most six parts, fills the missing ones with "0" and puts the total seventh, so
// the total stays at the same index for short, long and empty details.
TEST(MatchDocumentTest, DetailStringsSplitIntoSevenEntries) {
    using List = std::vector<std::string>;
    struct Case {
        const char* detail;
        List expected;
    };
    const Case cases[] = {
        {"1.5;2;3;4;5;6", {"1.5", "2", "3", "4", "5", "6", "T"}},
        {"0;0;0;0;0;0", {"0", "0", "0", "0", "0", "0", "T"}},
        {"0", {"0", "0", "0", "0", "0", "0", "T"}},                // the creation value of older documents
        {"", {"", "0", "0", "0", "0", "0", "T"}},                  // a missing member
        {"1;;3", {"1", "", "3", "0", "0", "0", "T"}},              // an empty part stays empty
        {"1;2;3;4;5;6;7;8", {"1", "2", "3", "4", "5", "6", "T"}},  // extra parts never push the total out
        {"1;2;3;4;5;", {"1", "2", "3", "4", "5", "", "T"}},
    };
    for (const Case& c : cases) EXPECT_EQ(GameDetailScores::splitDetail(c.detail, "T"), c.expected) << c.detail;

    GameDetailScores round = GameDetailScores::fromRound("1;2;3;4;5;6", "21", "6;5;4;3;2;1", "22");
    EXPECT_EQ(round.mine[GameDetailScores::kTotalIndex], "21");
    EXPECT_EQ(round.theirs[0], "6");
    // The total is taken as passed in, not summed: the six parts add up to 21, yet "22" is
    // expected.
    EXPECT_EQ(round.theirs[GameDetailScores::kTotalIndex], "22");
    GameDetailScores fresh = GameDetailScores::zeros();
    EXPECT_EQ(fresh.mine, List(7, "0"));
    EXPECT_EQ(fresh.theirs, List(7, "0"));
}

TEST(MatchDocumentTest, MatchIdsAreTenCapitalLettersAndDifferInTheSameSecond) {
    std::set<std::string> ids;
    std::set<char> letters;
    // Ids are drawn back to back, so many fall within the same second. The set drops duplicates,
    // which means a size of 200 proves that no two are equal.
    for (int i = 0; i < 200; ++i) {
        std::string id = genRandomID();
        ASSERT_EQ(id.size(), 10u);
        for (char c : id) {
            ASSERT_GE(c, 'A');
            ASSERT_LE(c, 'Z');
            letters.insert(c);
        }
        ids.insert(id);
    }
    // The old time-seeded generator gave one id per second; 200 draws of 26^10 never collide.
    EXPECT_EQ(ids.size(), 200u);
    // With even draws, the chance that a given letter is absent from 2000 is (25/26)^2000, about 1
    // in 10^34, so a failure here points to a letter the generator cannot produce or a strong
    // bias.
    EXPECT_EQ(letters.size(), 26u);  // 2000 letters cover the alphabet
}
