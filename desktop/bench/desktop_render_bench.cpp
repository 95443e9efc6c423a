// Rendering cost of one frame of the running pit stop at 1136 x 640 with SDL's software renderer,
// against rendering only the stop's background picture, and against a plain SDL loop that makes
// the same draw calls for the same quads with everything worked out beforehand (textures looked
// up, corners in pixels, source rectangles, colours, clip rectangles, turned quads cut into the
// same cells), drawn in turn with ours frame by frame: our renderer's overhead over the draw calls
// themselves. The ratios of the medians are printed at the end.
//
//   desktop_benchmarks [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/iphoneLoading.h"
#include "desktop/DesktopApp.h"
#include "desktop/DrawListRenderer.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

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
        const DrawList& list = Director::getInstance()->getDrawList();     // built on first use
        state.ResumeTiming();
        s.drawFrame(list);
    }
    state.counters["quads"] = double(Director::getInstance()->getDrawList().size());
}

// One draw call of the plain loop, all of it worked out before the loop runs.
struct PlainCall {
    SDL_Texture* texture = nullptr;  // nullptr: a flat colour
    bool upright = true;
    SDL_Rect src{0, 0, 0, 0};
    SDL_FRect dst{0, 0, 0, 0};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Color4B color;
    std::vector<SDL_Vertex> vertices;  // a turned quad, cut into the same cells as the renderer cuts it
    std::vector<int> indices;
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};
};

// The calls for the quads of the stop's current frame, through the renderer's own texture and text
// caches (so both loops draw the very same SDL textures).
std::vector<PlainCall> plainCalls(PitStop& s, const DrawList& list) {
    const desktop::ExactFit& fit = s.app.renderFit();
    std::vector<PlainCall> calls;
    for (const DrawQuad& q : list.quads()) {
        if (q.color.a == 0) continue;
        PlainCall c;
        c.color = q.color;
        if (q.clipped) {
            c.clipped = true;
            c.clip = desktop::DrawListRenderer::clipToPixels(q.clip, fit);
            if (c.clip.w == 0 || c.clip.h == 0) continue;
        }
        Vec2 px[4];
        for (int i = 0; i < 4; ++i) px[i] = fit.designToWindow(q.corners[i]);
        float u0 = q.u0, v0 = q.v0, u1 = q.u1, v1 = q.v1, tw = 1, th = 1;
        if (q.kind == DrawQuad::Kind::Textured) {
            if (!q.texture) continue;
            const desktop::TextureStore::Entry* e = s.drawer->textures().get(*q.texture);
            if (!e || !e->texture) continue;
            c.texture = e->texture;
            tw = float(e->width);
            th = float(e->height);
            if (e->opaque && q.color.a == 255) c.blend = SDL_BLENDMODE_NONE;
        } else if (q.kind == DrawQuad::Kind::Text) {
            const int pixelSize = int(std::lround(q.fontSize * fit.scaleY()));
            const desktop::TextCache::Entry* e = s.drawer->texts().get(q.fontPath, pixelSize, q.text, 0, q.hAlign);
            if (!e || !e->texture) continue;
            c.texture = e->texture;
            tw = float(e->width);
            th = float(e->height);
            u0 = 0, v0 = 0, u1 = tw, v1 = th;
            // The text's own size, upright, at the box's top left corner.
            const Vec2 topLeft = px[3];
            px[0] = topLeft + Vec2(0, th);
            px[1] = topLeft + Vec2(tw, th);
            px[2] = topLeft + Vec2(tw, 0);
        }
        const float eps = 0.01f;
        c.upright = std::fabs(px[0].y - px[1].y) < eps && std::fabs(px[2].y - px[3].y) < eps &&
                    std::fabs(px[1].x - px[2].x) < eps && std::fabs(px[0].x - px[3].x) < eps;
        if (c.upright) {
            c.dst = SDL_FRect{std::min(px[0].x, px[1].x), std::min(px[0].y, px[3].y), std::fabs(px[1].x - px[0].x),
                              std::fabs(px[3].y - px[0].y)};
            c.src = SDL_Rect{int(std::lround(std::min(u0, u1))), int(std::lround(std::min(v0, v1))),
                             int(std::lround(std::fabs(u1 - u0))), int(std::lround(std::fabs(v1 - v0)))};
            int flip = ((u1 < u0) != (px[1].x < px[0].x) ? SDL_FLIP_HORIZONTAL : 0) |
                       ((v1 < v0) != (px[3].y > px[0].y) ? SDL_FLIP_VERTICAL : 0);
            c.flip = SDL_RendererFlip(flip);
        } else {
            // Cells of at most 128 pixels a side, as the renderer gives the software rasteriser.
            const SDL_Color colour{q.color.r, q.color.g, q.color.b, q.color.a};
            const float cell = 128.f;
            const float lenU = std::max(px[0].distance(px[1]), px[3].distance(px[2]));
            const float lenV = std::max(px[0].distance(px[3]), px[1].distance(px[2]));
            const int nu = std::clamp(int(std::ceil(lenU / cell)), 1, 32),
                      nv = std::clamp(int(std::ceil(lenV / cell)), 1, 32);
            const Vec2 du = (px[1] - px[0]) / float(nu), dv = (px[3] - px[0]) / float(nv);
            const float su = (u1 - u0) / float(nu), sv = (v0 - v1) / float(nv);
            for (int j = 0; j <= nv; ++j)
                for (int i = 0; i <= nu; ++i) {
                    const Vec2 p = px[0] + du * float(i) + dv * float(j);
                    const SDL_FPoint uv = c.texture ? SDL_FPoint{(u0 + su * float(i)) / tw, (v1 + sv * float(j)) / th}
                                                    : SDL_FPoint{0, 0};
                    c.vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, colour, uv});
                }
            for (int j = 0; j < nv; ++j)
                for (int i = 0; i < nu; ++i) {
                    const int a = j * (nu + 1) + i, b = a + 1, d = a + (nu + 1), e = d + 1;
                    for (int k : {a, b, e, a, e, d}) c.indices.push_back(k);
                }
        }
        calls.push_back(c);
    }
    return calls;
}

void drawPlain(SDL_Renderer* r, const std::vector<PlainCall>& calls) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const PlainCall& c : calls) {
        SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
        if (!c.texture) {
            SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
            if (c.upright)
                SDL_RenderFillRectF(r, &c.dst);
            else
                SDL_RenderGeometry(r, nullptr, c.vertices.data(), int(c.vertices.size()), c.indices.data(),
                                   int(c.indices.size()));
            continue;
        }
        if (c.upright) {
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_SetTextureBlendMode(c.texture, c.blend);
            SDL_RenderCopyExF(r, c.texture, &c.src, &c.dst, 0, nullptr, c.flip);
        } else {
            SDL_SetTextureColorMod(c.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.texture, 255);
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(r, c.texture, c.vertices.data(), int(c.vertices.size()), c.indices.data(),
                               int(c.indices.size()));
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderFlush(r);
}

// Each iteration draws one frame of the running stop twice, timed apart: with our renderer, then as
// the plain calls worked out for that very frame. Interleaved, both see the same machine load.
void BM_RenderOursAgainstPlainSdl(benchmark::State& state) {
    PitStop& s = stop();
    if (!s.ok) return state.SkipWithError("no pit stop");
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, plain;
    size_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Director::getInstance()->mainLoop(desktop::DesktopApp::kFrameDt);
        const DrawList& list = Director::getInstance()->getDrawList();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        s.drawFrame(list);
        const auto t1 = Clock::now();
        state.PauseTiming();
        const std::vector<PlainCall> frameCalls = plainCalls(s, list);  // the frame's texts are cached now
        calls = frameCalls.size();
        state.ResumeTiming();
        const auto t2 = Clock::now();
        drawPlain(s.app.renderer(), frameCalls);
        const auto t3 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double oursMs = median(ours), plainMs = median(plain);
    state.counters["ours_ms"] = oursMs;
    state.counters["plain_ms"] = plainMs;
    state.counters["overhead_ratio"] = plainMs > 0 ? oursMs / plainMs : 0;
    state.counters["calls"] = double(calls);
}

void BM_RenderBackgroundOnly(benchmark::State& state) {
    PitStop& s = stop();
    if (!s.ok) return state.SkipWithError("no pit stop");
    for (auto _ : state) s.drawFrame(s.background);
}

BENCHMARK(BM_RenderBackgroundOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderPitStopFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderOursAgainstPlainSdl)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians as they are reported.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
                if (r.run_name.function_name == "BM_RenderOursAgainstPlainSdl") {
                    auto value = [&](const char* name) {
                        auto it = r.counters.find(name);
                        return it == r.counters.end() ? 0.0 : double(it->second);
                    };
                    ours = value("ours_ms");
                    plain = value("plain_ms");
                    overhead = value("overhead_ratio");
                }
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
    double ours = 0, plain = 0, overhead = 0;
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
    if (reporter.overhead > 0)
        std::printf(
            "pit stop frame %.3f ms with our renderer, %.3f ms as plain SDL calls for the same quads "
            "(medians): overhead ratio %.2f\n",
            reporter.ours, reporter.plain, reporter.overhead);
    stop().drawer.reset();  // its SDL textures and fonts go before SDL does
    stop().app.shutdown();
    benchmark::Shutdown();
    return 0;
}
