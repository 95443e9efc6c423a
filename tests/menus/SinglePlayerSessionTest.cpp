// A whole single-player session as a player runs it, from the splash: pick a car that must be
// downloaded (served on loopback), start a stop from the new-match list, play it with the stop bot,
// retry from the results, play again, quit, and land back on the hub.

#include <fstream>
#include <functional>
#include <iterator>

#include "HubFixture.h"
#include "app/iphoneLoading.h"
#include "engine/MenuItem.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "results/iphoneResults.h"
#include "runtime/bots/StopBot.h"

using namespace tvo;

namespace {
template <class T>
T* findInScene() {
    std::function<T*(Node*)> walk = [&](Node* node) -> T* {
        if (auto* hit = dynamic_cast<T*>(node)) return hit;
        for (Node* child : node->getChildren())
            if (T* hit = walk(child)) return hit;
        return nullptr;
    };
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? walk(scene) : nullptr;
}

MenuItem* findItem(Node* root, int tag) {
    for (Node* child : root->getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child); item && item->getTag() == tag) return item;
        if (MenuItem* deeper = findItem(child, tag)) return deeper;
    }
    return nullptr;
}
}  // namespace

class SinglePlayerSessionTest : public HubFixture {
protected:
    // Steps frames until `done` holds, at most `seconds` of simulated time.
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < tvo::runtime::GameHost::framesFor(seconds); ++i) {
            if (done()) return true;
            host->stepFrames(1);
        }
        return done();
    }
    void playStop() {
        tvo::runtime::StopBotOptions options;
        options.startStop = false;
        tvo::runtime::StopBot bot(*host, options);
        ASSERT_TRUE(bot.run()) << bot.report().error;
        ASSERT_EQ(bot.report().ending, "results");
    }
    void pressResultsButton(int tag) {
        iphoneResults* results = findInScene<iphoneResults>();
        ASSERT_NE(results, nullptr);
        MenuItem* button = nullptr;
        ASSERT_TRUE(stepUntil(
            [&] {
                button = findItem(results, tag);
                return button && button->isVisible() && button->isEnabled();
            },
            5.0));
        tap(screenPoint(button));
    }

    HttpFileServer server;
};

TEST_F(SinglePlayerSessionTest, FromTheSplashThroughTwoStopsAndBackToTheHub) {
    // The art pack's downloadable pictures of car 5, served as a player's device would fetch them.
    for (const char* file : {"front/FrontRightCar5.png", "rear/RearRightCar5.png", "rear/RearLeftCar5.png"}) {
        std::string bytes;
        std::ifstream in(std::string(TORVALO_BINARY_DIR) + "/carserver/cars/" + file, std::ios::binary);
        ASSERT_TRUE(in) << "the art pack has no " << file;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        server.put(std::string("/cars/") + file, bytes);
    }
    ASSERT_TRUE(server.isRunning());
    downloadFrom(server);

    // Logo (4.0 s) and splash (4.5 s) lead to the hub.
    ASSERT_TRUE(stepUntil([] { return hub() != nullptr; }, 10.0));
    iphoneMainMenu* menu = hub();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenWelcome);

    // Garage: car 5 has no pictures yet; picking it downloads them and chooses it.
    tap(screenPoint(HubView(*menu).carPicture()));
    settle();
    ASSERT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
    Node* tile5 = HubView(*menu).garageList()->getChildByTag(5);
    const Vec2 at = screenPoint(tile5);
    const float lift = HubView(*menu).winSize().height / 2 - at.y;
    drag(Vec2(at.x, 100), {Vec2(at.x, 100 + lift / 2), Vec2(at.x, 100 + lift)});
    tap(screenPoint(tile5));
    ASSERT_TRUE(waitForHttp());
    ASSERT_EQ(shared()->nCarType, 5);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);

    // New Game, single player: the loading scene, then after 3.0 s the stop with car 5's pictures.
    menu->actionNewGame(nullptr);
    settle();
    tap(screenPoint(HubView(*menu).newMatchOptions()[3]));
    ASSERT_NE(findInScene<iphoneLoading>(), nullptr);
    ASSERT_TRUE(stepUntil([] { return findInScene<iphoneInGame>() != nullptr; }, 3.5));
    iphoneInGame* stop = findInScene<iphoneInGame>();
    ASSERT_NE(stop->carLayer, nullptr);
    EXPECT_EQ(texturePath(stop->carLayer->frontSprite), host->writableDir() + "FrontRightCar5.png");
    EXPECT_EQ(texturePath(stop->carLayer->rearSprite), host->writableDir() + "RearRightCar5.png");

    ASSERT_NO_FATAL_FAILURE(playStop());
    ASSERT_NO_FATAL_FAILURE(pressResultsButton(iphoneResults::kTagRetry));
    // Retry replaces the stop directly, without the loading scene.
    host->stepFrames(1);
    EXPECT_EQ(findInScene<iphoneLoading>(), nullptr);
    ASSERT_NE(findInScene<iphoneInGame>(), nullptr);
    EXPECT_EQ(findInScene<iphoneResults>(), nullptr);

    ASSERT_NO_FATAL_FAILURE(playStop());
    ASSERT_NO_FATAL_FAILURE(pressResultsButton(iphoneResults::kTagQuit));
    host->stepFrames(1);
    ASSERT_NE(findInScene<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
    ASSERT_TRUE(stepUntil([] { return hub() != nullptr; }, 3.0));
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenWelcome);
    // A first clean stop unlocks car 3, and the first car ever unlocked becomes the chosen one:
    // a family tile the stop cannot draw, so the next stop drives the default car and the hub's
    // picture says so.
    EXPECT_EQ(shared()->nCarType, 3);
    EXPECT_TRUE(endsWith(texturePath(HubView(*hub()).carPicture()), "M_0003_Blank-Car@2x.png"));
}

// The hub's car picture and the car the next stop drives agree, whatever number is chosen.
struct ChosenCarCase {
    int car;
    const char* hubPicture;
    const char* stopFront;
};
class ChosenCarTest : public SinglePlayerSessionTest, public ::testing::WithParamInterface<ChosenCarCase> {};

TEST_P(ChosenCarTest, HubPictureMatchesTheCarOfTheNextStop) {
    const ChosenCarCase& c = GetParam();
    ASSERT_TRUE(shared()->unlockCarNumber(c.car));  // the first unlock makes it the chosen car
    ASSERT_EQ(shared()->nCarType, c.car);
    iphoneMainMenu* menu = enterHub();
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).carPicture()), c.hubPicture))
        << texturePath(HubView(*menu).carPicture());

    Director::getInstance()->replaceScene(iphoneInGame::scene());
    host->stepFrames(1);
    iphoneInGame* stop = findInScene<iphoneInGame>();
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(stop->carLayer, nullptr);
    EXPECT_TRUE(endsWith(texturePath(stop->carLayer->frontSprite), c.stopFront))
        << texturePath(stop->carLayer->frontSprite);
}

INSTANTIATE_TEST_SUITE_P(Cars, ChosenCarTest,
                         ::testing::Values(ChosenCarCase{3, "M_0003_Blank-Car@2x.png", "FrontRightCar0.png"},
                                           ChosenCarCase{10, "M_0003_Blank-Car@2x.png", "FrontRightCar0.png"},
                                           ChosenCarCase{26, "GarageMenu-Car26.png", "FrontRightCar26.png"},
                                           ChosenCarCase{4, "GarageMenu-Car4.png", "FrontRightCar4.png"}),
                         [](const auto& info) { return "Car" + std::to_string(info.param.car); });

TEST_F(SinglePlayerSessionTest, HowToPlayRunsTheTutorialAndItsExitReturnsToTheHub) {
    ASSERT_TRUE(stepUntil([] { return hub() != nullptr; }, 10.0));
    const MenuItem* learn = nullptr;  // the first button of the welcome screen
    std::function<void(const Node*)> walk = [&](const Node* node) {
        for (const Node* child : node->getChildren()) {
            if (!learn) learn = dynamic_cast<const MenuItem*>(child);
            walk(child);
        }
    };
    walk(HubView(*hub()).welcomeScreen());
    ASSERT_NE(learn, nullptr);
    tap(screenPoint(learn));
    ASSERT_NE(findInScene<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 3);
    ASSERT_TRUE(stepUntil([] { return findInScene<iphoneInGame>() != nullptr; }, 3.0));
    EXPECT_TRUE(shared()->bTutorialMode);

    tvo::runtime::StopBotOptions options;
    options.tutorial = true;
    options.startStop = false;
    tvo::runtime::StopBot bot(*host, options);
    ASSERT_TRUE(bot.run()) << bot.report().error;
    ASSERT_TRUE(stepUntil([] { return hub() != nullptr; }, 4.0));
}
