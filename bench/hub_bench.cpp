// The hub: building it (every screen, the 31 garage tiles) and opening a match list of 50 matches
// (the list answer's completion: 50 documents parsed, sorted into sections, rows and labels built,
// the frame drawn).
#include <benchmark/benchmark.h>

#include <cJSON.h>

#include <string>

#include "cloud/CloudResponse.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchDocument.h"
#include "runtime/host/GameHost.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace {

using tvo::Director;

iphoneMainMenu* runningHub() {
    tvo::Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
}

// A booted game, signed out, past the splash, with the promotion check done.
struct BootedGame {
    BootedGame() {
        tvo::setLogSink([](const std::string&) {});
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        host = std::make_unique<tvo::runtime::GameHost>();
        tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kGameLaunched, true);
        host->advance(10);
    }
    ~BootedGame() {
        host.reset();
        tvo::setLogSink(nullptr);
    }
    std::unique_ptr<tvo::runtime::GameHost> host;
};

int garageTiles(const iphoneMainMenu* hub) {
    int tiles = 0;
    if (hub && HubView(*hub).garageList())
        for (const tvo::Node* child : HubView(*hub).garageList()->getChildren())
            if (child->getName().rfind("garageTile", 0) == 0) ++tiles;
    return tiles;
}

// One hub per iteration, from the state the game leaves when it comes back from a stop: another
// scene ran and only its pictures are cached. Timed: the hub's scene with every screen, entering
// it, and its first frame with the draw list.
void BM_HubBuild(benchmark::State& state) {
    BootedGame game;
    if (!game.host->isBooted()) return state.SkipWithError("the game did not start");
    Director* director = Director::getInstance();
    int tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        director->replaceScene(tvo::Scene::create());
        game.host->stepFrames(2);  // the old hub goes, and with it its pictures
        state.ResumeTiming();
        director->replaceScene(iphoneMainMenu::scene());
        game.host->stepFrames(1);
        benchmark::DoNotOptimize(director->getDrawList().size());
        state.PauseTiming();
        tiles = garageTiles(runningHub());
        state.ResumeTiming();
    }
    if (tiles != 31) return state.SkipWithError(("the garage has " + std::to_string(tiles) + " tiles, not 31").c_str());
    state.counters["garage_tiles"] = tiles;
    state.counters["textures"] = double(tvo::TextureCache::getInstance()->textureCount());
    state.counters["quads"] = double(director->getDrawList().size());
}
BENCHMARK(BM_HubBuild)->Unit(benchmark::kMillisecond);

// The answer to the match list request of a player with 50 matches: 17 waiting for this player, 17
// for the opponent, 16 completed; created by either side, at every round.
tvo::cloud::CloudResponse fiftyMatches(const std::string& me) {
    tvo::cloud::CloudResponse response;
    response.statusCode = 200;
    for (int i = 0; i < 50; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "BENCH%05d", i);
        const std::string rival = "rival" + std::to_string(i);
        const bool mineCreated = i % 2 == 0;
        const std::string creator = mineCreated ? me : rival, opponent = mineCreated ? rival : me;
        cJSON* doc = MatchDocument::parse(MatchDocument::create(id, creator, opponent, 1 + i % 3, 2 + i % 2));
        const int round = 1 + i % 3;
        MatchDocument::setString(doc, "game_turn_count", std::to_string(round));
        for (int n = 1; n < round; ++n) {
            MatchDocument::setString(doc, MatchDocument::scoreKey(true, n).c_str(), "10.250000");
            MatchDocument::setString(doc, MatchDocument::scoreKey(false, n).c_str(), "11.500000");
        }
        switch (i % 3) {
            case 0: MatchDocument::setString(doc, "game_next_move", me); break;
            case 1: MatchDocument::setString(doc, "game_next_move", rival); break;
            default:
                MatchDocument::setString(doc, "game_state", "end");
                MatchDocument::setString(doc, "game_next_move", "over");
                MatchDocument::setString(doc, "game_winner", i % 2 ? me : rival);
                break;
        }
        tvo::cloud::StoredDocument stored;
        stored.jsonDoc = MatchDocument::print(doc);
        stored.docId = std::to_string(1000 + i);
        stored.revision = 3;
        response.documents.push_back(std::move(stored));
        cJSON_Delete(doc);
    }
    return response;
}

void BM_MatchListOpen50(benchmark::State& state) {
    BootedGame game;
    if (!game.host->isBooted()) return state.SkipWithError("the game did not start");
    iphoneMainMenu* hub = runningHub();
    if (!hub) return state.SkipWithError("the hub is not running");
    // Signed in only now: the hub made no list request of its own.
    const std::string me = "benchplayer";
    tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kUserName, me);
    const tvo::cloud::CloudResponse answer = fiftyMatches(me);
    Director* director = Director::getInstance();
    for (auto _ : state) {
        hub->onLoadGameRequestCompleted(answer);
        game.host->stepFrames(1);
        benchmark::DoNotOptimize(director->getDrawList().size());
    }
    const size_t listed = HubView(*hub).myTurnMatches().size() + HubView(*hub).theirTurnMatches().size() +
                          HubView(*hub).completedMatches().size();
    if (listed != 50) return state.SkipWithError(("the list shows " + std::to_string(listed) + " matches").c_str());
    state.counters["matches"] = double(listed);
    state.counters["rows"] = double(HubView(*hub).matchRows().size());
}
BENCHMARK(BM_MatchListOpen50)->Unit(benchmark::kMillisecond);

}  // namespace
