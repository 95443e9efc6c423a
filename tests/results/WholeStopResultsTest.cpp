// Whole stops played by the stop bot through touches, ending on the results screen.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/iphoneLoading.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "results/iphoneResults.h"
#include "runtime/bots/StopBot.h"
#include "runtime/script/ScriptRunner.h"
#include "support/StopFixture.h"

using namespace tvo;

class WholeStopResults : public StopFixture {
protected:
    // Plays a stop up to the car leaving, then waits for the results screen to be built.
    iphoneResults* playUntilResults(runtime::StopBotOptions options) {
        options.waitForEnd = false;
        runtime::StopBot bot(*host, options);
        EXPECT_TRUE(bot.run()) << bot.report().error;
        iphoneInGame* stop = game();
        if (!stop) return nullptr;
        for (int frame = 0; frame < 60 * 20 && !stop->resultsLayer; ++frame) host->stepFrames(1);
        return dynamic_cast<iphoneResults*>(stop->resultsLayer);
    }
};

TEST_F(WholeStopResults, CleanStopRevealsAfterOnePointThreeSecondsWithItsRating) {
    iphoneResults* results = playUntilResults({});
    ASSERT_NE(results, nullptr);
    const float total = game()->totalTime;
    EXPECT_FLOAT_EQ(total, game()->rightSideTime + game()->leftSideTime);

    // 1.3 s is 78 frames; the screen was built during the frame counted as 0.
    int frames = 0;
    while (!results->isRevealed() && frames < 200) {
        host->stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 78);

    char text[32];
    shared()->convertToTime(text, total);
    EXPECT_EQ(results->getCurrentLabel(0)->getString(), text);
    EXPECT_EQ(results->getBestLabel(0)->getString(), text) << "the first stop is the best, beside NEW RECORD!";
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], total);
    EXPECT_TRUE(results->isNewRecordShown());

    host->advance(3.5);  // every rating icon has spun in
    const int icons = iphoneResults::lugNutRating(total);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(results->getChildByTag(7 + i)->isVisible(), i < icons) << i;

    // A clean first stop unlocks car 3 (the stop) and car 2 (the first results screen).
    const auto& pictures = game()->unlockedCarPictures();
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], "iphoneUnlockCar3.png");
    EXPECT_EQ(pictures[1], "iphoneUnlockCar2.png");
    EXPECT_EQ(results->getUnlockPictures().size(), pictures.size());

    auto* layoutMenu = dynamic_cast<Menu*>(results->getChildByTag(2147483646));
    ASSERT_NE(layoutMenu, nullptr);
    tap(layoutMenu->getChildByTag(iphoneResults::kTagQuit));
    EXPECT_NE(runningLayer<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
}

TEST_F(WholeStopResults, StopWithAWrongToolTapUnlocksNoCarThree) {
    runtime::StopBotOptions options;
    options.wrongTool = true;
    iphoneResults* results = playUntilResults(options);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(game()->bMistakeMade);
    const auto& pictures = game()->unlockedCarPictures();
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "iphoneUnlockCar3.png"), 0);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "iphoneUnlockCar2.png"), 1);
}

// `make play`'s headless demo ends its script, and takes its screenshot, once the results screen
// has settled: every rating nut it earned has landed.
TEST_F(WholeStopResults, PlayDemoScriptEndsOnASettledResultsScreen) {
    std::ostringstream out;
    runtime::ScriptRunner runner(*host, out);
    runtime::registerStopBot(runner);
    host->stepFrames(1);  // as the driver does before a script
    ASSERT_TRUE(runner.runFile(std::string(TORVALO_SOURCE_DIR) + "/scripts/play-stop.txt")) << runner.lastError();
    ASSERT_NE(game(), nullptr);
    auto* results = dynamic_cast<iphoneResults*>(game()->resultsLayer);
    ASSERT_NE(results, nullptr);
    const int earned = iphoneResults::lugNutRating(game()->totalTime);
    for (int i = 0; i < 5; ++i) {
        Node* icon = results->getChildByTag(7 + i);
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->isVisible(), i < earned) << i;
        if (i >= earned) continue;
        EXPECT_EQ(icon->numberOfRunningActions(), 0u) << "nut " << i << " still moving";
        EXPECT_EQ(icon->getOpacity(), 255) << i;
        EXPECT_FLOAT_EQ(icon->getScale(), 1.0f) << i;
    }
}
