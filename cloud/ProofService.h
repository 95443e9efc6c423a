// Pit stop proofs on the service: a round's or a stop's proof goes up before the write it backs
// (the service replays it and answers its texts, or 422 and why); a played round's proof comes back
// for the replay screen.
#pragma once

#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class ProofService {
public:
    static ProofService* getInstance();
    // POST /v1/proofs {"kind":"round","db":...,"game_id":...,"round":...,"proof":...}.
    void PostRoundProof(const std::string& db, const std::string& gameId, int round, const std::string& proofText,
                        tvo::Ref* target, Completion done);
    // POST /v1/proofs {"kind":"stop","proof":...}.
    void PostStopProof(const std::string& proofText, tvo::Ref* target, Completion done);
    // GET /v1/proofs/{db}/{game_id}/{player}/{round}: 200 {"proof":...} or 404.
    void GetRoundProof(const std::string& db, const std::string& gameId, const std::string& player, int round,
                       tvo::Ref* target, Completion done);

    // The proof text of a GET's answer; "" when it holds none.
    static std::string proofOf(const CloudResponse& response);
    // Why the service refused (the "error" of a 422), or "" when the answer says nothing.
    static std::string errorOf(const CloudResponse& response);
};

}  // namespace tvo::cloud
