// The match document to record conversion: the bytes are a match document as the service hands it
// back. It is read as each of its two players sees it and as a third user would, and reading the
// document printed again gives the same record.
#include <cJSON.h>

#include "fuzz/FuzzSupport.h"
#include "online/MatchDocument.h"
#include "state/GameDetailScores.h"
#include "state/GameProperties.h"

namespace {

bool sameRecord(const GameProperties& a, const GameProperties& b) {
    return a.gameId == b.gameId && a.oppName == b.oppName && a.turnCount == b.turnCount &&
           a.resultText == b.resultText && a.myTroubleMaker == b.myTroubleMaker &&
           a.myTroubleMakerRound == b.myTroubleMakerRound && a.oppTroubleMaker == b.oppTroubleMaker &&
           a.oppTroubleMakerRound == b.oppTroubleMakerRound && a.myScores == b.myScores && a.oppScores == b.oppScores &&
           a.myLooseNuts == b.myLooseNuts && a.oppLooseNuts == b.oppLooseNuts && a.myDetails == b.myDetails &&
           a.oppDetails == b.oppDetails;
}

void readAs(const std::string& json, const cJSON* document, const std::string& user) {
    GameProperties record;
    MatchStanding standing = MatchStanding::TheirTurn;
    const bool ok = MatchDocument::toGameProperties(json, user, record, &standing);
    if (!ok) return;
    FUZZ_CHECK(record.myScores.size() == 4 && record.oppScores.size() == 4,
               "a record without three rounds and the average");
    FUZZ_CHECK(record.myLooseNuts.size() == 3 && record.oppLooseNuts.size() == 3,
               "loose nuts of other than three rounds");
    FUZZ_CHECK(record.myDetails.size() == 3 && record.oppDetails.size() == 3, "details of other than three rounds");
    for (int round = 1; round <= MatchDocument::kRounds; ++round) {
        for (bool creator : {true, false}) {
            (void)MatchDocument::penalisedTime(
                MatchDocument::readString(document, MatchDocument::scoreKey(creator, round).c_str()),
                MatchDocument::readString(document, MatchDocument::looseNutsKey(creator, round).c_str()));
            (void)MatchDocument::readInt(document, MatchDocument::detailKey(creator, round).c_str());
        }
    }
    // Each round's details as the summary screen shows them: seven entries a side, the total last.
    for (int round = 0; round < MatchDocument::kRounds; ++round) {
        const GameDetailScores scores = GameDetailScores::fromRound(record.myDetails[size_t(round)],
                                                                    record.myScores[size_t(round)],
                                                                    record.oppDetails[size_t(round)],
                                                                    record.oppScores[size_t(round)]);
        FUZZ_CHECK(scores.mine.size() == GameDetailScores::kEntries &&
                       scores.theirs.size() == GameDetailScores::kEntries,
                   "a round's details without seven entries");
        FUZZ_CHECK(scores.mine[GameDetailScores::kTotalIndex] == record.myScores[size_t(round)],
                   "the total is not last");
    }
    // The same document printed and read again is the same match.
    GameProperties again;
    FUZZ_CHECK(MatchDocument::toGameProperties(MatchDocument::print(document), user, again),
               "a document stops reading once printed again");
    FUZZ_CHECK(sameRecord(record, again), "a printed document reads as another match");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    const std::string json(reinterpret_cast<const char*>(data), size);
    cJSON* document = MatchDocument::parse(json);
    if (!document) {
        GameProperties record;
        FUZZ_CHECK(!MatchDocument::toGameProperties(json, "anyone", record),
                   "a record from a text that is not a document");
        return 0;
    }
    const std::string creator = MatchDocument::readString(document, "game_user");
    const std::string opponent = MatchDocument::readString(document, "game_opp");
    readAs(json, document, creator);
    readAs(json, document, opponent);
    readAs(json, document, "somebody else");

    // Editing members keeps a document that reads.
    MatchDocument::setString(document, "game_turn_count", "2");
    MatchDocument::setString(document, MatchDocument::scoreKey(false, 2).c_str(), "12.5");
    GameProperties edited;
    (void)MatchDocument::toGameProperties(document, creator, edited);
    cJSON_Delete(document);
    return 0;
}
