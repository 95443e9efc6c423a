// The one replay path outside a player's screen: plays a proof's pit stop on a running host, with
// no player input, to its end, and reads the round's texts as the match document gets them. The
// referee, the driver's replay command, the tests and the benchmarks all use it.
#pragma once

#include <cstdint>
#include <string>

#include "proof/Proof.h"

namespace tvo::runtime {

class GameHost;

struct ProofReplayResult {
    bool ok = false;
    std::string error;
    tvo::proof::Header header;
    std::string outcome;                   // "finished", "timed_out", "quit"
    std::string total, looseNuts, detail;  // the match document's texts
    float totalTime = 0;
    uint32_t frames = 0;  // frames from the stop's building to its end
};

// Replays one proof; the stop it built is gone again afterwards (the next replay starts alike).
ProofReplayResult replayProof(GameHost& host, const tvo::proof::Proof& proof);
// The same from a proof's wire text (base64).
ProofReplayResult replayProofText(GameHost& host, const std::string& text);
// The referee's answer line (JSON, no newline).
std::string refereeAnswer(const ProofReplayResult& result);

}  // namespace tvo::runtime
