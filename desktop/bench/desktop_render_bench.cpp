// Rendering cost of one frame of the running pit stop at 1136 x 640 with SDL's software renderer,
// against rendering only the stop's background picture, in the same run. The ratio of the two
// medians is printed at the end.
//
//   desktop_benchmarks [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/SettingsKeys.h"
#include "app/ZUV_SharedClass.h"
#include "app/iphoneLoading.h"
#include "desktop/DesktopApp.h"
#include "desktop/DrawListRenderer.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "runtime/HeadlessHost.h"
#include "runtime/bots/StopBot.h"

using namespace tvo;

namespace {

struct PitStop {
    desktop::DesktopApp app;
    std::unique_ptr<desktop::DrawListRenderer> drawer;
    DrawList background;
    bool ok = false;

    PitStop() {
        char dir[] = "/tmp/tvo-bench-XXXXXX";
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = mkdtemp(dir) ? dir : "/tmp";
        std::string error;
        if (!app.start(o, "", error)) {
            std::fprintf(stderr, "desktop bench: %s\n", error.c_str());
            return;
        }
        // To the hub, through the loading scene into a stop, and past the car parking.
        app.host().advance(9.0);
        UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
        ZUV_SharedClass::sharedInstance()->nNextScene = 2;
        Director::getInstance()->replaceScene(iphoneLoading::scene());
        app.host().advance(3.2 + 6.6);
        iphoneInGame* game = runtime::StopBot::findPitStop();
        if (!game || !game->background) return;
        for (const DrawQuad& q : Director::getInstance()->getDrawList().quads())
            if (q.node == game->background) background.add(q);
        drawer = std::make_unique<desktop::DrawListRenderer>(app.renderer());
        ok = background.size() == 1;
    }
    void drawFrame(const DrawList& list) {
        SDL_SetRenderDrawColor(app.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(app.renderer());
        drawer->render(list, app.renderFit());
        SDL_RenderFlush(app.renderer());  // the software renderer draws when its queue is flushed
        drawer->endFrame();
    }
};

PitStop& stop() {
    static PitStop s;
    return s;
}

void BM_RenderPitStopFrame(benchmark::State& state) {
    PitStop& s = stop();
    if (!s.ok) return state.SkipWithError("no pit stop");
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance()->mainLoop(desktop::DesktopApp::kFrameDt);  // the clock runs on
        state.ResumeTiming();
        s.drawFrame(Director::getInstance()->getDrawList());
    }
    state.counters["quads"] = double(Director::getInstance()->getDrawList().size());
}

void BM_RenderBackgroundOnly(benchmark::State& state) {
    PitStop& s = stop();
    if (!s.ok) return state.SkipWithError("no pit stop");
    for (auto _ : state) s.drawFrame(s.background);
}

BENCHMARK(BM_RenderBackgroundOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderPitStopFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians as they are reported.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto frame = reporter.medians.find("BM_RenderPitStopFrame");
    auto background = reporter.medians.find("BM_RenderBackgroundOnly");
    if (frame != reporter.medians.end() && background != reporter.medians.end() && background->second > 0)
        std::printf("pit stop frame median %.3f ms, background only %.3f ms, ratio %.2f\n", frame->second,
                    background->second, frame->second / background->second);
    stop().drawer.reset();  // its SDL textures and fonts go before SDL does
    stop().app.shutdown();
    benchmark::Shutdown();
    return 0;
}
