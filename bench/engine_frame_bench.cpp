// One frame step of a scene of 200 sprites with running actions: touches, actions, timers, the
// draw list and the pool drain, as the headless runtime runs every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {

using namespace tvo;

void BM_FrameStep200Sprites(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setDesignResolutionSize(568, 320, ResolutionPolicy::ExactFit);
    // A small texture made in memory: the benchmark does not depend on the art pack.
    Image* image = Image::create();
    if (!image->initWithRawData(std::vector<uint8_t>(32 * 32 * 4, 255), 32, 32)) {
        state.SkipWithError("cannot make the texture");
        return;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(image, "bench-sprite");
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(float(i % 20) * 28, float(i / 20) * 32);
        scene->addChild(s, i % 3);
        s->runAction(RepeatForever::create(
            Sequence::create(EaseOut::create(MoveBy::create(0.5f + float(i % 7) * 0.1f, Vec2(20, 10)), 2),
                             Spawn::create(RotateBy::create(0.3f, 45), FadeTo::create(0.3f, 128), nullptr),
                             MoveBy::create(0.4f, Vec2(-20, -10)), FadeIn::create(0.2f), nullptr)));
        if (i % 10 == 0) s->schedule([](float) {}, "tick", 0.1f);
    }
    director->mainLoop(1.0f / 60);
    for (auto _ : state) {
        director->mainLoop(1.0f / 60);
        benchmark::DoNotOptimize(director->getDrawList().size());
    }
    state.counters["quads"] = double(director->getDrawList().size());
    director->reset();
}
BENCHMARK(BM_FrameStep200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
