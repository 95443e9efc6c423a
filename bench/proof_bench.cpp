// Pit stop proofs: how many the referee's replay path verifies per CPU second on one core, and how
// large they are (median and largest over a set of bot rounds and stops, trouble makers and
// mistakes included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "gameplay/iphoneInGame.h"
#include "proof/ProofCodec.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/ProofReplay.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace {

std::vector<std::string> botProofs(tvo::runtime::GameHost& host) {
    const std::vector<std::vector<std::string>> plays = {
        {},
        {"--mistakes", "wrong-tool,short-can"},
        {"--trouble", "dust"},
        {"--online"},
        {"--online", "--trouble", "jack"},
        {"--online", "--trouble", "windshield"},
        {"--online", "--trouble", "dust", "--mistakes", "loose-nut"},
        {"--online", "--mistakes", "wrong-tool,short-can,loose-nut"},
    };
    std::vector<std::string> proofs;
    for (const auto& args : plays) {
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        tvo::runtime::StopBotOptions options;
        std::string error;
        if (!tvo::runtime::StopBot::parseArgs(args, options, error)) continue;
        tvo::runtime::StopBot bot(host, options);
        if (bot.run() && iphoneInGame::hasLastProof()) proofs.push_back(tvo::proof::encode(iphoneInGame::lastProof()));
    }
    return proofs;
}

// One proof verified per iteration, as the referee does it: decoded from its wire text, replayed
// to the end of the stop, answered.
void BM_RefereeReplay(benchmark::State& state) {
    tvo::setLogSink([](const std::string&) {});
    tvo::runtime::GameHost host;
    const std::vector<std::string> proofs = botProofs(host);
    if (proofs.empty()) {
        state.SkipWithError("the bot played no stop");
        return;
    }
    std::vector<std::string> texts;
    for (const std::string& p : proofs) texts.push_back(tvo::proof::toBase64(p));
    size_t next = 0, verified = 0;
    for (auto _ : state) {
        const tvo::runtime::ProofReplayResult r = tvo::runtime::replayProofText(host, texts[next]);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(tvo::runtime::refereeAnswer(r));
        next = (next + 1) % texts.size();
        ++verified;
    }
    std::vector<size_t> sizes;
    for (const std::string& p : proofs) sizes.push_back(p.size());
    std::sort(sizes.begin(), sizes.end());
    state.counters["proofs_per_cpu_s"] = benchmark::Counter(double(verified), benchmark::Counter::kIsRate);
    state.counters["proof_bytes_median"] = double(sizes[sizes.size() / 2]);
    state.counters["proof_bytes_max"] = double(sizes.back());
    state.counters["proof_text_bytes_max"] = double((sizes.back() + 2) / 3 * 4);
    state.counters["proofs_in_set"] = double(sizes.size());
}
BENCHMARK(BM_RefereeReplay)->Unit(benchmark::kMillisecond);

}  // namespace
