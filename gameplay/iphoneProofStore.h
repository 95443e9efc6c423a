// The proofs of the player's own online rounds, kept on the device so that the match screen can
// replay them without asking the service: one file per round, "proofs/<game id>-<round>.txt" in
// the writable folder, holding the proof's wire text.
#pragma once

#include <string>

class iphoneProofStore {
public:
    // False when the game id is not a plain id (letters, digits, '-', '_'; it names a file) or the
    // file cannot be written; the file is replaced whole or not at all.
    static bool save(const std::string& gameId, int round, const std::string& proofText);
    // "" when no proof of that round is kept.
    static std::string load(const std::string& gameId, int round);
};
