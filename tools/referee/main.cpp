// torvalo-referee: replays pit stop proofs with the game's own simulation, headless.
//
//   torvalo-referee [--assets DIR] [--verbose]
//
// Boots the game once, then reads one proof (base64 text) per line on stdin and answers each with
// one line of JSON on stdout, in order, flushed at once:
//   {"ok":true,"kind":"round","player":...,"game_id":...,"round":2,"car":3,"trouble_maker":1,
//    "trouble_maker_round":2,"rules":1,"outcome":"finished","total":"23.816667","loose_nuts":0,
//    "detail":"...","frames":1429}
//   {"ok":false,"error":"..."}
// "outcome" is "finished", "timed_out" (the stop's time limit) or "quit" (left from the pause
// overlay; a round then counts 30 s). Every replay starts from the same state, so the answer
// depends on the line alone. Logs go to stderr; stdout carries answers only.
#include <cstdio>
#include <iostream>
#include <string>

#include "cloud/CloudAPI.h"
#include "engine/Log.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/ProofReplay.h"

namespace {

// A line longer than any proof the codec takes is answered without being kept.
constexpr size_t kMaxLine = 8u * 1024u * 1024u;

int usage() {
    std::cerr << "usage: torvalo-referee [--assets DIR] [--verbose]\n";
    return 2;
}

// Reads a line, at most kMaxLine bytes kept; false at the end of input.
bool readLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (line.size() < kMaxLine)
            line.push_back(char(c));
        else
            tooLong = true;
    }
    return any;
}

}  // namespace

int main(int argc, char** argv) {
    tvo::runtime::GameHost::Options options;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            options.assetsDir = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "torvalo-referee: unknown argument '" << arg << "'\n";
            return usage();
        }
    }
    // The game's log lines go to stderr, never between the answers; a replay's own lines are
    // dropped unless asked for (they cost more than the replay).
    if (!verbose) tvo::setLogSink([](const std::string&) {});
    tvo::runtime::GameHost host(options);
    if (!host.isBooted()) {
        std::cerr << "torvalo-referee: the game did not start\n";
        return 2;
    }
    // A replay makes no call; whatever the booted game might still ask for goes nowhere (port 1 on
    // loopback refuses at once), so the referee never reaches the service it works for.
    tvo::cloud::CloudAPI::setBaseUrl("http://127.0.0.1:1");
    host.stepFrames(1);

    std::string line;
    bool tooLong = false;
    while (readLine(line, tooLong)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        tvo::runtime::ProofReplayResult result;
        if (tooLong)
            result.error = "the proof is too long";
        else
            result = tvo::runtime::replayProofText(host, line);
        std::fputs(tvo::runtime::refereeAnswer(result).c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    host.shutdown();
    return 0;
}
