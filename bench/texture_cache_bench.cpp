// The texture cache across scene changes: the game boots to the hub, goes through the loading scene
// into a stop, plays it, retries, plays again, quits through the loading scene back to the hub. After
// every scene change only the running scene's pictures may stay cached. The counters give the number
// of cached pictures (and their size as RGBA pixels) in each scene; a picture of an earlier scene that
// nothing in the running scene holds stops the benchmark with its name.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/iphoneLoading.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "menus/iphoneMainMenu.h"
#include "results/iphoneResults.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace {

using tvo::Director;
using tvo::Node;
using tvo::TextureCache;

std::string sceneName(const tvo::Scene* scene) {
    if (!scene) return "none";
    for (const Node* child : scene->getChildren()) {
        if (dynamic_cast<const iphoneMainMenu*>(child)) return "hub";
        if (dynamic_cast<const iphoneLoading*>(child)) return "loading";
        if (dynamic_cast<const iphoneInGame*>(child)) return "stop";
    }
    return "other";
}

template <class T>
T* findIn(Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (Node* child : node->getChildren())
        if (T* found = findIn<T>(child)) return found;
    return nullptr;
}

struct Visit {
    std::string scene;
    size_t textures = 0;
    double megabytes = 0;
};

// Watches the running scene frame by frame; at every change it looks at the cache once the old
// scene is gone (the frame after the change: its nodes are released when the pool drains).
class SceneWatch {
public:
    explicit SceneWatch(tvo::runtime::GameHost& host) : m_host(host) {}

    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            m_host.stepFrames(1);
            check();
        }
    }
    // After work that stepped frames itself (the stop bot).
    void check() {
        tvo::Scene* running = Director::getInstance()->getRunningScene();
        if (running == m_scene) return;
        m_scene = running;
        m_host.stepFrames(1);
        look();
    }
    const std::vector<Visit>& visits() const { return m_visits; }
    const std::string& stale() const { return m_stale; }

private:
    void look() {
        Visit v;
        v.scene = sceneName(m_scene);
        for (const auto& [key, texture] : TextureCache::getInstance()->entries()) {
            ++v.textures;
            v.megabytes += 4.0 * texture->getPixelsWide() * texture->getPixelsHigh() / (1024.0 * 1024.0);
            // Only the cache holds it: a picture no node of the running scene shows.
            if (texture->getReferenceCount() <= 1 && m_stale.size() < 4000)
                m_stale += (m_stale.empty() ? "" : ", ") + v.scene + " keeps " + key;
        }
        m_visits.push_back(v);
    }

    tvo::runtime::GameHost& m_host;
    tvo::Scene* m_scene = nullptr;
    std::vector<Visit> m_visits;
    std::string m_stale;
};

bool playStop(tvo::runtime::GameHost& host, SceneWatch& watch, const char* which, std::string& error) {
    for (int i = 0; i < 600 && !tvo::runtime::StopBot::findPitStop(); ++i) watch.step(1);
    tvo::runtime::StopBotOptions options;
    options.startStop = false;
    tvo::runtime::StopBot bot(host, options);
    if (!bot.run()) {
        error = std::string(which) + " stop, stop bot: " + bot.report().error;
        return false;
    }
    watch.check();
    return true;
}

void BM_TextureCacheAcrossScenes(benchmark::State& state) {
    tvo::setLogSink([](const std::string&) {});
    std::vector<Visit> visits;
    std::string stale, error;
    int round = 0;
    for (auto _ : state) {
        ++round;
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        tvo::runtime::GameHost host;
        tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kGameLaunched, true);
        SceneWatch watch(host);
        watch.step(660);  // the splash and the first load, then the hub
        tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
        SceneRegistry::requestNextScene(kNextScenePitStop);
        if (!playStop(host, watch, "first", error)) break;
        iphoneResults* results = findIn<iphoneResults>(Director::getInstance()->getRunningScene());
        if (!results) {
            error = "no results after the stop";
            break;
        }
        results->B2iphoneRetryUp();
        watch.step(2);  // the new stop replaces the old one on the next frame
        if (!playStop(host, watch, "retried", error)) break;
        results = findIn<iphoneResults>(Director::getInstance()->getRunningScene());
        if (!results) {
            error = "no results after the second stop";
            break;
        }
        results->B2iphoneQuitUp();
        watch.step(600);
        visits = watch.visits();
        stale = watch.stale();
        if (!stale.empty()) break;
    }
    tvo::setLogSink(nullptr);
    if (!error.empty()) return state.SkipWithError(("run " + std::to_string(round) + ": " + error).c_str());
    if (!stale.empty()) return state.SkipWithError(("pictures of an old scene stayed: " + stale).c_str());
    std::map<std::string, int> seen;
    size_t most = 0;
    for (const Visit& v : visits) {
        const std::string name = v.scene + std::to_string(++seen[v.scene]);
        state.counters["textures_" + name] = double(v.textures);
        state.counters["MiB_" + name] = v.megabytes;
        most = std::max(most, v.textures);
    }
    state.counters["scene_changes"] = double(visits.size());
    state.counters["textures_max"] = double(most);
    state.counters["stale"] = 0;
}
BENCHMARK(BM_TextureCacheAcrossScenes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
