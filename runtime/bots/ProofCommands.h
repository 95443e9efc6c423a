// Script commands for pit stop proofs:
//   proof save FILE     writes the proof of the last stop that ended (its base64 text)
//   proof replay FILE   replays the proof in FILE headless and prints the round's texts
#pragma once

namespace tvo::runtime {

class ScriptRunner;

void registerProofCommands(ScriptRunner& runner);

}  // namespace tvo::runtime
