/*
 * Adds the "proof" script command, which works on the last stop's proof held by iphoneInGame or on
 * a proof text read from a file. The save form writes the same encoded text that print shows, and
 * replay hands such a text to replayProofText() on the runner's host. Errors go back through the
 * command's error string with a false result.
 */
#include "runtime/bots/ProofCommands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameplay/iphoneInGame.h"
#include "online/PlayedRound.h"
#include "proof/ProofCodec.h"
#include "runtime/host/ProofReplay.h"
#include "runtime/script/ScriptRunner.h"

namespace tvo::runtime {

void registerProofCommands(ScriptRunner& runner) {
    runner.registerCommand("proof", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (a.size() == 1 && a[0] == "print") {
            if (!iphoneInGame::hasLastProof()) return (e = "no stop has ended yet", false);
            const proof::Proof& last = iphoneInGame::lastProof();
            r.out() << "proof " << proof::encodeText(last) << "\n";
            if (last.header.kind == proof::Kind::Round) {
                // What the hub writes into the match document for this round.
                const PlayedRound round = PlayedRound::fromSettings();
                char total[64];
                // Six decimals are written, so 7.5 becomes 7.500000.
                std::snprintf(total, sizeof total, "%f", double(round.totalTime));
                r.out() << "round total " << total << " loose_nuts " << round.looseNuts << " detail " << round.detail
                        << "\n";
            }
            return true;
        }
        if (a.size() != 2 || (a[0] != "save" && a[0] != "replay"))
            return (e = "usage: proof save FILE | proof replay FILE | proof print", false);
        if (a[0] == "save") {
            if (!iphoneInGame::hasLastProof()) return (e = "no stop has ended yet", false);
            std::ofstream out(a[1], std::ios::trunc);
            out << proof::encodeText(iphoneInGame::lastProof()) << "\n";
            // A failed open leaves the stream bad and the write does nothing, so this one test
            // reports that too.
            if (!out) return (e = "cannot write '" + a[1] + "'", false);
            return true;
        }
        std::ifstream in(a[1]);
        if (!in) return (e = "cannot read '" + a[1] + "'", false);
        std::string text;
        // Only the first line is read, which is where save puts the text.
        std::getline(in, text);
        const ProofReplayResult result = replayProofText(r.host(), text);
        // Printed before the test below, so a refused proof shows its answer too.
        r.out() << refereeAnswer(result) << "\n";
        if (!result.ok) return (e = "the proof does not replay: " + result.error, false);
        return true;
    });
}

}  // namespace tvo::runtime
