/*
 * Drives the turn rules of an online pit stop match without any network: a match document goes in,
 * and the tests read back either the rewritten JSON or evidence that nothing changed. Scenarios
 * start from one fresh match, edited into the wanted state, and pass it to MatchTurn, which fills
 * a MatchWrite with the new text, the alert, its recipient and the outcome. Accepted moves are
 * judged by parsing that text again, so the checks see what the write carries and not the tree in
 * memory. Refused moves are judged by the false return, mostly with the document printed before
 * and after.
 */
#include <cJSON.h>
#include <gtest/gtest.h>

#include <string>

#include "online/MatchDocument.h"
#include "online/MatchTurn.h"

namespace {

// A new match between "ann" (creator) and "bob", with members replaced as in `edits`.
cJSON* match(std::initializer_list<std::pair<const char*, const char*>> edits) {
    // The caller owns the returned tree and has to release it with cJSON_Delete. With no edits the
    // match stands at round 1 with ann to move. Edits go in as strings, numbers included, so a
    // case gives "3" and not 3.
    cJSON* doc = MatchDocument::parse(MatchDocument::create("ABCDEFGHIJ", "ann", "bob", 2, 3));
    for (const auto& [key, value] : edits) MatchDocument::setString(doc, key, value);
    return doc;
}

std::string get(const cJSON* doc, const char* key) { return MatchDocument::readString(doc, key); }

// The detail text is the same for every round built here, which lets the checks compare the stored
// detail with a literal.
PlayedRound round(float total, int nuts) { return PlayedRound{total, nuts, "1;2;3;4;5;6"}; }

}  // namespace

// The creator plays first in a round, so her move leaves the turn count alone and passes the move
// to the opponent. The opponent's move completes the round: it raises the count, or in round 3
// keeps it at 3 and ends the match. The expected outcome is 4 while the match goes on, 1 when the
// submitting player wins and 2 when he loses.
TEST(MatchTurnTest, ARoundPassesTheMoveAndAdvancesOrEndsTheMatch) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> edits;
        const char* me;
        PlayedRound played;
        const char* alert;
        const char* turnAfter;
        const char* nextMove;
        const char* state;
        const char* winner;
        int outcome;
    };
    // The last case turns on the loose nuts. The creator has 10 + 10 + 10 plus 2 x 0.5, which is
    // 31, and the opponent has 10.4 + 10 + 10 = 30.4 and wins. On bare times he would lose, 30.4
    // against 30, so dropping the penalty breaks this case.
    const Case cases[] = {
        {"creator's round 1",
         {},
         "ann",
         round(12.5f, 1),
         "ann has challenged you to a pit stop match!",
         "1",
         "bob",
         "active",
         "none",
         4},
        {"opponent's round 1",
         {{"game_next_move", "bob"}},
         "bob",
         round(11, 0),
         "bob is waiting for your turn.",
         "2",
         "ann",
         "active",
         "none",
         4},
        {"creator's round 2",
         {{"game_turn_count", "2"}},
         "ann",
         round(11, 0),
         "ann is waiting for your turn.",
         "2",
         "bob",
         "active",
         "none",
         4},
        // Creator 10 + 10 + 10.5 = 30.5; opponent 10 + 10 + (10 + 0.5 x 1) = 30.5: a tie goes to the creator.
        {"opponent's round 3, a tie",
         {{"game_next_move", "bob"},
          {"game_turn_count", "3"},
          {"user_score_1", "10"},
          {"user_score_2", "10"},
          {"user_score_3", "10"},
          {"user_loose_nuts_3", "1"},
          {"opp_score_1", "10"},
          {"opp_score_2", "10"}},
         "bob",
         round(10, 1),
         "You won your pit stop match against bob!",
         "3",
         "ann",
         "end",
         "ann",
         2},
        {"opponent's round 3, faster by the penalties",
         {{"game_next_move", "bob"},
          {"game_turn_count", "3"},
          {"user_score_1", "10"},
          {"user_score_2", "10"},
          {"user_score_3", "10"},
          {"user_loose_nuts_1", "2"},
          {"opp_score_1", "10.4"},
          {"opp_score_2", "10"}},
         "bob",
         round(10, 0),
         "bob won your pit stop match. See the rounds!",
         "3",
         "ann",
         "end",
         "bob",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cJSON* doc = match(c.edits);
        MatchWrite write;
        ASSERT_TRUE(MatchTurn::submitRound(doc, c.me, c.played, write));
        cJSON_Delete(doc);
        // From here on doc is the written text parsed afresh; the input tree has to be deleted
        // first because the same pointer is reused.
        doc = MatchDocument::parse(write.json);
        EXPECT_EQ(write.alert, c.alert);
        EXPECT_EQ(write.recipient, std::string(c.me) == "ann" ? "bob" : "ann");
        EXPECT_EQ(write.roundOutcome, c.outcome);
        EXPECT_EQ(get(doc, "game_turn_count"), c.turnAfter);
        EXPECT_EQ(get(doc, "game_next_move"), c.nextMove);
        EXPECT_EQ(get(doc, "game_state"), c.state);
        EXPECT_EQ(get(doc, "game_winner"), c.winner);
        // The round is written under the local player's side of the document.
        const bool creator = std::string(c.me) == "ann";
        // The round just played, worked back from the count after the move. Bob's round 1 leaves
        // the count at 2, so one is taken off; his round 3 ends the match with the count still 3,
        // so nothing is.
        const int tc = std::stoi(c.turnAfter) - (!creator && std::string(c.state) == "active" ? 1 : 0);
        char expected[32];
        // Times are stored with the six decimals of %f, so 12.5 is expected as "12.500000".
        std::snprintf(expected, sizeof expected, "%f", double(c.played.totalTime));
        EXPECT_EQ(get(doc, MatchDocument::scoreKey(creator, tc).c_str()), expected);
        EXPECT_EQ(get(doc, MatchDocument::looseNutsKey(creator, tc).c_str()), std::to_string(c.played.looseNuts));
        EXPECT_EQ(get(doc, MatchDocument::detailKey(creator, tc).c_str()), "1;2;3;4;5;6");
        cJSON_Delete(doc);
    }
}

TEST(MatchTurnTest, DocumentsThatDoNotWaitForThisPlayersRoundAreLeftAlone) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> edits;
        const char* me;
    };
    // Being named as next to move is not enough: eve is refused although the document says it is
    // her turn, because she is neither of the two players.
    const Case cases[] = {
        {"the other player is to move", {}, "bob"},
        {"an ended match", {{"game_state", "end"}}, "ann"},
        {"a round the service made up", {{"game_turn_count", "7"}}, "ann"},
        {"a round of zero", {{"game_turn_count", "0"}}, "ann"},
        {"not a player of this match", {{"game_next_move", "eve"}}, "eve"},
        {"no creator", {{"game_user", ""}}, "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cJSON* doc = match(c.edits);
        // The printed text is compared as well as the return value, since a refusal that had
        // already changed some member would otherwise pass.
        const std::string before = MatchDocument::print(doc);
        MatchWrite write;
        EXPECT_FALSE(MatchTurn::submitRound(doc, c.me, round(10, 0), write));
        EXPECT_EQ(MatchDocument::print(doc), before);
        cJSON_Delete(doc);
    }
    // A null document is refused by a false return, so callers may pass on the result of a failed
    // parse.
    MatchWrite write;
    EXPECT_FALSE(MatchTurn::submitRound(nullptr, "ann", round(10, 0), write));
    EXPECT_FALSE(MatchTurn::resign(nullptr, "ann", write));
}

TEST(MatchTurnTest, ResigningHandsTheMatchToTheOtherPlayerWhoeverIsToMove) {
    for (const char* me : {"ann", "bob"}) {
        SCOPED_TRACE(me);
        cJSON* doc = match({});  // the creator is to move: the opponent may still resign
        MatchWrite write;
        ASSERT_TRUE(MatchTurn::resign(doc, me, write));
        cJSON_Delete(doc);
        doc = MatchDocument::parse(write.json);
        const std::string other = std::string(me) == "ann" ? "bob" : "ann";
        EXPECT_EQ(get(doc, "game_winner"), other);
        EXPECT_EQ(get(doc, "game_next_move"), "over");
        EXPECT_EQ(get(doc, "game_state"), "end");
        EXPECT_EQ(write.recipient, other);
        EXPECT_EQ(write.alert, std::string(me) + " resigned from the game. You win.");
        // The winner tries to resign in turn; without this refusal the second call could hand the
        // match back to the player who gave up.
        MatchWrite again;
        EXPECT_FALSE(MatchTurn::resign(doc, other.c_str(), again)) << "an ended match cannot be resigned";
        cJSON_Delete(doc);
    }
}

TEST(MatchTurnTest, TheOpponentsChoiceHitsTheCreatorInRoundTwoOrThree) {
    // The lowest bit of the random number picks the round: 0 and 2 give round 2, 1 and 0xffffffff
    // give round 3.
    for (uint32_t random : {0u, 1u, 2u, 0xffffffffu}) {
        cJSON* doc = match({});
        MatchWrite write;
        ASSERT_TRUE(MatchTurn::chooseCreatorTroubleMaker(doc, 3, random, write));
        cJSON_Delete(doc);
        doc = MatchDocument::parse(write.json);
        EXPECT_EQ(get(doc, "game_trouble_maker"), "3");
        EXPECT_EQ(get(doc, "trouble_maker_round"), (random & 1) ? "3" : "2");
        EXPECT_EQ(get(doc, "game_opp_trouble_maker"), "2") << "the creator's choice stays";
        cJSON_Delete(doc);
    }
}

// The code alone cannot tell a skip from no choice, as a skip is stored as 0; the stored round is
// what marks the choice as made.
TEST(MatchTurnTest, ASecondChoiceNeverOverwritesTheFirstOneNotEvenASkip) {
    for (const char* stored : {"2", "3"}) {
        SCOPED_TRACE(stored);
        // A skip stores code 0 with its round: that is a choice too.
        cJSON* doc = match({{"game_trouble_maker", "0"}, {"trouble_maker_round", stored}});
        const std::string before = MatchDocument::print(doc);
        MatchWrite write;
        EXPECT_FALSE(MatchTurn::chooseCreatorTroubleMaker(doc, 1, 0, write));
        EXPECT_EQ(MatchDocument::print(doc), before);
        cJSON_Delete(doc);
    }
}

TEST(MatchTurnTest, ARoundWhoseFirstWriteArrivedIsRecognisedAndNotWrittenTwice) {
    // ann's round 1 reached her own copy, the opponent's copy failed: her retry finds the turn passed.
    cJSON* doc = match({});
    MatchWrite first;
    ASSERT_TRUE(MatchTurn::submitRound(doc, "ann", round(12.5f, 1), first));
    cJSON_Delete(doc);
    doc = MatchDocument::parse(first.json);
    MatchWrite again;
    EXPECT_FALSE(MatchTurn::submitRound(doc, "ann", round(12.5f, 1), again)) << "the move has passed";
    // The retry is recognised by player, round number and played result, not by whose move it is,
    // because the move has already gone to bob.
    ASSERT_TRUE(MatchTurn::holdsRound(doc, "ann", 1, round(12.5f, 1), again));
    EXPECT_EQ(again.json, first.json) << "the same text goes to both copies";
    EXPECT_TRUE(again.alert.empty()) << "no second notification";
    EXPECT_EQ(again.roundOutcome, 4);
    // Another round (this account on another device) is not this one.
    EXPECT_FALSE(MatchTurn::holdsRound(doc, "ann", 1, round(13, 1), again));
    // Bob has no round 1 stored yet, so the same figures under his name do not match: the lookup
    // goes by the player's own side.
    EXPECT_FALSE(MatchTurn::holdsRound(doc, "bob", 1, round(12.5f, 1), again));
    cJSON_Delete(doc);
}
