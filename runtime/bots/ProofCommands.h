// Script commands for pit stop proofs:
//   proof save FILE     writes the proof of the last stop that ended (its base64 text)
//   proof replay FILE   replays the proof in FILE headless and prints the referee's answer line
//   proof print         prints "proof TEXT" of the last stop and, for a round, the texts the hub
//                       writes into the match document ("round total T loose_nuts N detail D")
#pragma once

namespace tvo::runtime {

class ScriptRunner;

void registerProofCommands(ScriptRunner& runner);

}  // namespace tvo::runtime
