// The scene registry: scenes come from the registered factories, an unknown code is logged and
// changes nothing, the loading scene builds the requested code's scene when its wait ends, and the
// results screen's Retry replaces the stop with a new one without the loading scene.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/iphoneLoading.h"
#include "boot/GameScenes.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "results/ResultsHost.h"
#include "results/iphoneResults.h"
#include "runtime/host/GameHost.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"

using tvo::runtime::GameHost;

namespace {

// A layer that says which factory built its scene.
class MarkerLayer : public tvo::Layer {
public:
    static MarkerLayer* create(int code) {
        MarkerLayer* layer = tvo::createAutoreleased<MarkerLayer>();
        if (layer) layer->code = code;
        return layer;
    }
    int code = 0;
};

// A stop the results screen is laid over: fixed times, and a record of what the screen asked.
class FakeStop : public tvo::Layer, public ResultsHost {
public:
    static FakeStop* create() { return tvo::createAutoreleased<FakeStop>(); }
    float resultsTime(int slot) const override { return 10.0f + float(slot); }
    void doCheckingScores() override { ++recordings; }
    void addCarToArray(const std::string& pictureFile) override { pictures.push_back(pictureFile); }
    const std::vector<std::string>& unlockedCarPictures() const override { return pictures; }
    int recordings = 0;
    std::vector<std::string> pictures;
};

tvo::Scene* runningScene() { return tvo::Director::getInstance()->getRunningScene(); }

// The marker's code when the running scene was built by a marker factory, else 0.
int runningMarker() {
    tvo::Scene* scene = runningScene();
    if (!scene) return 0;
    for (tvo::Node* child : scene->getChildren())
        if (auto* marker = dynamic_cast<MarkerLayer*>(child)) return marker->code;
    return 0;
}

bool loadingRuns() {
    tvo::Scene* scene = runningScene();
    if (!scene) return false;
    for (tvo::Node* child : scene->getChildren())
        if (dynamic_cast<iphoneLoading*>(child)) return true;
    return false;
}

class SceneRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::freshProcess();
        GameHost::Options options;
        options.bootGame = false;  // the host registers the game's scenes; the test starts its own
        host = std::make_unique<GameHost>(options);
        tvo::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        tvo::setLogSink(nullptr);
        host.reset();
        registerGameScenes();  // the game's factories again, for whatever runs next
        apptest::freshProcess();
    }
    // A factory whose scenes carry a marker with the code, counting the scenes it built.
    void registerMarker(int code) {
        SceneRegistry::registerScene(code, [this, code] {
            ++built[code];
            tvo::Scene* scene = tvo::Scene::create();
            scene->addChild(MarkerLayer::create(code));
            return scene;
        });
    }
    bool logged(const std::string& part) const {
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<GameHost> host;
    std::vector<std::string> logLines;
    std::map<int, int> built;
};

TEST_F(SceneRegistryTest, AReplacementComesFromTheFactoryRegisteredLastForItsCode) {
    registerMarker(kNextSceneMainMenu);
    ASSERT_TRUE(SceneRegistry::replaceWith(kNextSceneMainMenu));
    host->stepFrames(1);
    EXPECT_EQ(runningMarker(), kNextSceneMainMenu);
    EXPECT_EQ(built[kNextSceneMainMenu], 1);

    // A second registration takes the place of the first.
    SceneRegistry::registerScene(kNextSceneMainMenu, [] {
        tvo::Scene* scene = tvo::Scene::create();
        scene->addChild(MarkerLayer::create(-1));
        return scene;
    });
    ASSERT_TRUE(SceneRegistry::replaceWith(kNextSceneMainMenu));
    host->stepFrames(1);
    EXPECT_EQ(runningMarker(), -1);
    EXPECT_EQ(built[kNextSceneMainMenu], 1);
}

TEST_F(SceneRegistryTest, AnUnregisteredCodeIsLoggedAndChangesNothing) {
    registerMarker(kNextSceneMainMenu);
    ASSERT_TRUE(SceneRegistry::replaceWith(kNextSceneMainMenu));
    host->stepFrames(1);
    tvo::Scene* before = runningScene();

    EXPECT_FALSE(SceneRegistry::isRegistered(42));
    EXPECT_EQ(SceneRegistry::create(42), nullptr);
    EXPECT_FALSE(SceneRegistry::replaceWith(42));
    SceneRegistry::registerScene(43, {});  // an empty factory counts as none
    EXPECT_FALSE(SceneRegistry::replaceWith(43));
    host->stepFrames(1);
    EXPECT_EQ(runningScene(), before);
    EXPECT_TRUE(logged("code 42")) << "the unknown code is named in the log";
    EXPECT_TRUE(logged("code 43"));

    // Through the loading scene: a next-scene code without a factory leaves the loading picture.
    SceneRegistry::registerScene(kNextSceneTutorial, {});
    SceneRegistry::requestNextScene(kNextSceneTutorial);
    host->advance(iphoneLoading::kWaitOther + 1.0);
    EXPECT_TRUE(loadingRuns());
    EXPECT_TRUE(logged("code 3"));
}

TEST_F(SceneRegistryTest, TheLoadingSceneBuildsTheRequestedCodesSceneWhenItsWaitEnds) {
    struct Case {
        int code;
        float wait;
        bool tutorialBefore, tutorialAfter;  // the pit stop clears the flag, the tutorial sets it
    };
    const Case cases[] = {{kNextSceneMainMenu, iphoneLoading::kWaitOther, true, true},
                          {kNextScenePitStop, iphoneLoading::kWaitPitStop, true, false},
                          {kNextSceneTutorial, iphoneLoading::kWaitOther, false, true}};
    for (const Case& c : cases) registerMarker(c.code);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ZUV_SharedClass::sharedInstance()->bTutorialMode = c.tutorialBefore;
        SceneRegistry::requestNextScene(c.code);
        EXPECT_EQ(ZUV_SharedClass::sharedInstance()->nNextScene, c.code);
        host->stepFrames(1);
        ASSERT_TRUE(loadingRuns());
        host->advance(c.wait - 3.0 / 60);
        EXPECT_TRUE(loadingRuns()) << "still loading just before the wait ends";
        EXPECT_EQ(built[c.code], 0) << "the scene is built only when the wait ends";
        host->stepFrames(3);
        EXPECT_EQ(runningMarker(), c.code);
        EXPECT_EQ(built[c.code], 1);
        EXPECT_EQ(ZUV_SharedClass::sharedInstance()->bTutorialMode, c.tutorialAfter);
    }
}

TEST_F(SceneRegistryTest, ResultsRetryReplacesTheStopWithANewOneWithoutTheLoadingScene) {
    registerMarker(kSceneLoading);
    registerMarker(kNextScenePitStop);
    tvo::Scene* stopScene = tvo::Scene::create();
    FakeStop* stop = FakeStop::create();
    stopScene->addChild(stop);
    tvo::Director::getInstance()->replaceScene(stopScene);
    host->stepFrames(1);

    iphoneResults* results = iphoneResults::create();
    ASSERT_NE(results, nullptr);
    stop->addChild(results, 1);
    results->initUIForSPMode();
    host->advance(iphoneResults::kRevealDelay + 0.1);
    ASSERT_TRUE(results->isRevealed());
    EXPECT_EQ(stop->recordings, 1) << "the reveal asks the stop it lies over to record the times";
    EXPECT_NE(results->getCurrentLabel(6)->getString().find("16"), std::string::npos)
        << "the times shown are the stop's: " << results->getCurrentLabel(6)->getString();

    results->B2iphoneRetryUp();
    host->stepFrames(1);
    EXPECT_EQ(runningMarker(), kNextScenePitStop);
    EXPECT_EQ(built[kSceneLoading], 0) << "no loading scene between the two stops";
}

}  // namespace
