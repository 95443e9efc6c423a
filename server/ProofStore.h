// Verified proofs and what they back: the rounds a match update must equal, the stop times and match
// averages the top lists accept, and the wins the store shows. Also the match guard of the Store: every
// write of a match record is checked against MatchRules here, inside the Store's transaction, with the
// verified rounds read in that same transaction (so any service process sharing the database accepts
// the update that follows a proof another process verified).
#pragma once

#include <cstdint>
#include <string>

#include "server/MatchGuard.h"
#include "server/MatchRules.h"
#include "server/SqlDb.h"
#include "server/Store.h"

namespace svc {

// What a replay said about one proof, as the referee answered it.
struct VerifiedProof {
    std::string kind;  // "round" or "stop"
    std::string player, gameId;
    int round = 0, troubleMaker = 0, troubleMakerRound = 0;
    std::string total, looseNuts, detail, outcome;
};

class ProofStore : public MatchGuard {
public:
    // `verifyRounds`: a round's texts must equal its verified proof (the service runs a referee).
    ProofStore(SqlDb& db, bool verifyRounds) : m_db(db), m_verifyRounds(verifyRounds) {}

    SqlStatus checkMatchWrite(SqlConn& conn, const std::string& db, const cJSON* stored, const cJSON* proposed,
                              const std::string& caller, std::string& why) override;

    // Keeps a verified round proof of `caller` for round `round` of match (db, gameId): Illegal with
    // `why` when the match does not wait for that round of the caller or the proof's trouble maker is
    // not the one the match gives. A newer proof of the same round replaces an older one.
    Outcome saveRound(const std::string& db, const std::string& caller, const std::string& proof,
                      const VerifiedProof& verified, int64_t now, int64_t& id, std::string& why);
    // Keeps a verified stop when it is the caller's best finished one; `id` is the kept row's.
    Outcome saveStop(const std::string& caller, const std::string& proof, const VerifiedProof& verified, int64_t now,
                     int64_t& id);
    // The proof of `player`'s round, for `caller` when the caller plays that match.
    Outcome roundProof(const std::string& db, const std::string& gameId, const std::string& player, int round,
                       const std::string& caller, std::string& proof);

    // The best verified finished time of `player` (stops and rounds); NotFound when there is none.
    Outcome fastestTime(const std::string& player, double& best);
    // Ok with the average when `player` has verified proofs of all three rounds of one match whose
    // average time (as the game takes it) is `posted` to 1 ms.
    Outcome provenAverage(const std::string& player, double posted, double& average);
    // Ended matches whose "game_winner" is `player`, and the matches the player's verified last round
    // wins once its write (still on its way) lands.
    Outcome matchesWon(const std::string& player, int64_t& count);

private:
    SqlDb& m_db;
    bool m_verifyRounds;
};

}  // namespace svc
