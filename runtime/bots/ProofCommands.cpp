#include "runtime/bots/ProofCommands.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameplay/iphoneInGame.h"
#include "proof/ProofCodec.h"
#include "runtime/host/ProofReplay.h"
#include "runtime/script/ScriptRunner.h"

namespace tvo::runtime {

void registerProofCommands(ScriptRunner& runner) {
    runner.registerCommand("proof", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (a.size() != 2 || (a[0] != "save" && a[0] != "replay"))
            return (e = "usage: proof save FILE | proof replay FILE", false);
        if (a[0] == "save") {
            if (!iphoneInGame::hasLastProof()) return (e = "no stop has ended yet", false);
            std::ofstream out(a[1], std::ios::trunc);
            out << proof::encodeText(iphoneInGame::lastProof()) << "\n";
            if (!out) return (e = "cannot write '" + a[1] + "'", false);
            return true;
        }
        std::ifstream in(a[1]);
        if (!in) return (e = "cannot read '" + a[1] + "'", false);
        std::string text;
        std::getline(in, text);
        const ProofReplayResult result = replayProofText(r.host(), text);
        r.out() << refereeAnswer(result) << "\n";
        if (!result.ok) return (e = "the proof does not replay: " + result.error, false);
        return true;
    });
}

}  // namespace tvo::runtime
