// Whole stops played by the bot: a clean single-player stop (clocks, unlock, records, save,
// reveal, rating), a stop with mistakes, and an online round handed to the hub.
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/AppTestSupport.h"
#include "results/iphoneResults.h"
#include "state/ZUV_SaveAndroid.h"
#include "support/StopFixture.h"

using namespace tvo;

namespace {
// Scans the slots and stops at the first match, so a test can ask about a car without knowing
// which slot an unlock fills.
bool listed(const int* cars, int car) {
    for (int i = 0; i < ZUV_SharedClass::kCarSlots; ++i)
        if (cars[i] == car) return true;
    return false;
}
}  // namespace

TEST_F(StopFixture, CleanSinglePlayerStopRunsEveryClockUnlocksCar3AndRecordsAtTheReveal) {
    ASSERT_NE(requestStop(), nullptr);
    const std::string savePath = host->writableDir() + "save";
    const std::vector<uint8_t> saveBefore = apptest::readBytes(savePath);

    runtime::StopBotOptions options;
    // The bot hands back before the ending has played out, which leaves the frames up to the
    // results layer and its reveal to be stepped here.
    options.waitForEnd = false;
    const runtime::StopBotReport report = playBot(options);
    ASSERT_TRUE(report.finished) << report.error;
    iphoneInGame* g = game();
    ASSERT_NE(g, nullptr);

    // The car leaves; the results layer comes when it has gone.
    int framesToResults = 0;
    // Leaves on the very frame the layer appears, since the reveal count below starts there. The
    // limit of 600 frames, ten seconds at 60 a second, keeps a missing layer from hanging the run;
    // the cast below then gives null and the assert ends the test.
    while (!g->resultsLayer && framesToResults < 600) {
        host->stepFrames(1);
        ++framesToResults;
    }
    auto* results = dynamic_cast<iphoneResults*>(g->resultsLayer);
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(g->bPitStarted);
    EXPECT_FALSE(g->bMistakeMade);
    EXPECT_FALSE(g->bTimedOut);
    // The two sides alone add up to the total. The reaction, jack, tire and fuel clocks run inside
    // those sides, so adding them would count the same seconds twice.
    EXPECT_FLOAT_EQ(g->totalTime, g->rightSideTime + g->leftSideTime);
    for (float t : {g->rightSideTime, g->leftSideTime, g->reactionTime, g->jackTime, g->tiresTime, g->fuelTime})
        EXPECT_GT(t, 0.0f);
    EXPECT_LT(g->reactionTime, g->rightSideTime);
    EXPECT_EQ(g->looseNuts, 0);
    EXPECT_EQ(g->cansDone, 2);
    EXPECT_FALSE(g->airGun->isVisible());
    EXPECT_FALSE(g->hudLayer->isGasDisplayVisible());

    // Car 3 is unlocked at the end of the clean stop and handed on for the results screen.
    EXPECT_TRUE(listed(shared()->maUnlockedcars, 3));
    ASSERT_FALSE(g->unlockedCarPictures().empty());
    EXPECT_EQ(g->unlockedCarPictures().front(), "iphoneUnlockCar3.png");

    // Nothing is recorded until the reveal, 1.3 s (78 frames) after the frame that showed the screen.
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
    // 77 frames and then one more make the 78. A reveal one frame early fails the first pair of
    // checks and one frame late fails the second, so no frame may be stepped between the loop
    // above and this line.
    host->stepFrames(77);
    EXPECT_FALSE(results->isRevealed());
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0]));
    host->stepFrames(1);
    EXPECT_TRUE(results->isRevealed());

    // The best lists now hold the stop.
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], g->totalTime);
    // Infinity marks a slot with no time yet. Finding it in the second slot shows that the total
    // went in once.
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[1]));
    // The order has to match maComponentTimes: right side, left side, tires, jack, fuel, reaction.
    const float sections[6] = {g->rightSideTime, g->leftSideTime, g->tiresTime,
                               g->jackTime,      g->fuelTime,     g->reactionTime};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(shared()->maComponentTimes[i], sections[i]) << "section " << i;
    EXPECT_TRUE(results->isNewRecordShown());

    // The rating shows as many lug-nut icons as the total earns.
    const int icons = iphoneResults::lugNutRating(g->totalTime);
    for (int i = 0; i < 5; ++i) {
        // The icons have tags 7 to 11 and all five exist whatever the rating: with a rating of 3,
        // tags 7, 8 and 9 are visible while 10 and 11 are hidden.
        Node* icon = results->getChildByTag(7 + i);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisible(), i < icons) << "icon " << i;
    }

    // The save file was written and a new process reads the new best back.
    const std::vector<uint8_t> saveAfter = apptest::readBytes(savePath);
    EXPECT_EQ(saveAfter.size(), 785u);
    EXPECT_NE(saveAfter, saveBefore);
    const float total = g->totalTime;
    apptest::freshProcess();
    shared()->loadValuesFromSaveFile();
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], total);
    EXPECT_TRUE(listed(shared()->maUnlockedcars, 3));
}

TEST_F(StopFixture, TheSoundsOfAStopComeAtTheirMoments) {
    audio().log().calls();
    ASSERT_NE(requestStop(), nullptr);
    const runtime::StopBotReport report = playBot();
    ASSERT_TRUE(report.finished);
    std::vector<std::string> effects, music;
    // Splits the log into effects and music but keeps the call order in each, so back() below
    // means the last one played.
    for (const auto& call : audio().log().calls()) {
        if (call.method == "playEffect") effects.push_back(call.args.at(0));
        if (call.method == "playBackgroundMusic") music.push_back(call.args.at(0));
    }
    auto count = [&](const std::string& file) { return std::count(effects.begin(), effects.end(), file); };
    EXPECT_EQ(count("1-Car-Enters-Sits.mp3"), 1);
    // Five nuts on each of two wheels make ten, once off and once on; the new wheel sounds once
    // per side.
    EXPECT_EQ(count("Lug-Nut-Loosen.wav"), 10);
    EXPECT_EQ(count("Lug-Nut-Tighten.wav"), 10);
    EXPECT_EQ(count("New-Wheel-On.wav"), 2);
    EXPECT_EQ(count("3-Car-Leaves.mp3"), 1);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), "Loop-Car-Sitting.mp3");
    // The leaving sound comes after everything else stopped.
    EXPECT_EQ(effects.back(), "3-Car-Leaves.mp3");
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(StopFixture, MistakesCostCar3ButTheStopStillEnds) {
    ASSERT_NE(requestStop(), nullptr);
    runtime::StopBotOptions options;
    options.wrongTool = true;
    options.shortCan = true;
    const runtime::StopBotReport report = playBot(options);
    ASSERT_TRUE(report.finished) << report.error;
    EXPECT_TRUE(report.mistakeMade);
    EXPECT_EQ(report.ending, "results");
    EXPECT_FALSE(listed(shared()->maUnlockedcars, 3));
    // Another unlock may have left a picture, so an empty list is not required. The emptiness test
    // comes first because front() on an empty vector is undefined.
    EXPECT_TRUE(game()->unlockedCarPictures().empty() ||
                game()->unlockedCarPictures().front() != "iphoneUnlockCar3.png");
    // A stop with mistakes still counts for the best lists.
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], report.totalTime);
}

TEST_F(StopFixture, OnlineRoundWritesItsResultsAndReturnsToTheHub) {
    settings()->setFloatForKey(SettingsKeys::kFastestPitstop, 10000.0f);
    // With no fastest time stored, the round's own total has to be taken as the fastest.
    settings()->deleteValueForKey(SettingsKeys::kFastestPitstop);
    ASSERT_NE(requestStop(true), nullptr);
    runtime::StopBotOptions options;
    options.looseNut = true;
    options.online = true;
    const runtime::StopBotReport report = playBot(options);
    ASSERT_TRUE(report.finished) << report.error;
    EXPECT_EQ(report.ending, "hub");
    EXPECT_EQ(report.looseNuts, 1);

    using namespace SettingsKeys;
    EXPECT_TRUE(settings()->getBoolForKey(kMultiplayerScoreboard));
    EXPECT_EQ(settings()->getIntegerForKey(kLooseNugNuts), 1);
    EXPECT_EQ(settings()->getIntegerForKey(kPistopMade), 1);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTotalTime), report.totalTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTimeRightSide), report.rightSideTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTimeLeftSide), report.leftSideTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kReactionTime), report.reactionTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTimeJack), report.jackTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTimeTires), report.tiresTime);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kTimeFuel), report.fuelTime);
    // The fallback of 10000 is returned when the key is missing, so a round that failed to store
    // its time cannot pass.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kFastestPitstop, 10000.0f), report.totalTime);
    EXPECT_EQ(shared()->nNextScene, 1);
    // The round counts for the local records too, and unlocks no car 3 (that is single-player).
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], report.totalTime);
    EXPECT_FALSE(listed(shared()->maUnlockedcars, 3));
}

TEST_F(StopFixture, ASlowerOnlineRoundKeepsTheFastestAndCountsAnotherStop) {
    using namespace SettingsKeys;
    // Out of the bot's reach: each can pours for more than 4 seconds and the second follows the
    // first, so the round takes over 8 seconds and 5.0 has to stay.
    settings()->setFloatForKey(kFastestPitstop, 5.0f);
    settings()->setIntegerForKey(kPistopMade, 4);
    ASSERT_NE(requestStop(true), nullptr);
    runtime::StopBotOptions options;
    options.online = true;
    const runtime::StopBotReport report = playBot(options);
    ASSERT_TRUE(report.finished) << report.error;
    EXPECT_EQ(report.looseNuts, 0);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey(kFastestPitstop), 5.0f);
    // The stop is counted although it was slower: 4 becomes 5.
    EXPECT_EQ(settings()->getIntegerForKey(kPistopMade), 5);
}
