// Pit stop speed: whole stops played by the bot (simulated seconds per CPU second), and the cost
// of one frame step of a running stop.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Log.h"
#include "gameplay/iphoneInGame.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace {

void quiet() {
    tvo::setLogSink([](const std::string&) {});
}

void freshProcess() {
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

// One whole single-player stop per iteration, from the request to the revealed results.
void BM_WholeStopByBot(benchmark::State& state) {
    quiet();
    tvo::runtime::GameHost host;
    double simulated = 0;
    for (auto _ : state) {
        freshProcess();
        tvo::runtime::StopBot bot(host, {});
        if (!bot.run()) {
            state.SkipWithError(bot.report().error.c_str());
            break;
        }
        simulated += bot.report().simulatedSeconds;
    }
    state.counters["simulated_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["simulated_s_per_stop"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeStopByBot)->Unit(benchmark::kMillisecond);

// One frame of a running stop (clock, gas pour, car and actions, draw list).
void BM_RunningStopFrame(benchmark::State& state) {
    quiet();
    tvo::runtime::GameHost host;
    tvo::runtime::StopBotOptions options;
    options.waitForEnd = false;
    auto startStop = [&] {
        freshProcess();
        tvo::runtime::StopBot bot(host, options);
        // Request a stop and let the car park; then pour a can so the gauge runs too.
        bot.startStopIfNeeded();
        bot.waitForStart();
        bot.pourGasIfReady(false);
    };
    startStop();
    for (auto _ : state) {
        host.stepFrames(1);
        iphoneInGame* game = tvo::runtime::StopBot::findPitStop();
        if (!game || game->totalTime > 280.0f) {
            state.PauseTiming();
            startStop();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RunningStopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
