// The single-player results screen over a real pit stop scene: the reveal, the rating, the
// unlock check, the tab switch and the four buttons.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/iphoneLoading.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "results/iphoneResults.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"
#include "support/StopFixture.h"

using namespace tvo;

namespace {

constexpr int kLayoutMenuTag = 2147483646;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Times a float holds exactly: the time text truncates milliseconds.
const StopTimes kStop14{14.25f, 7.5f, 6.75f, 5.0f, 2.25f, 10.0f, 0.75f};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string textureOf(const Node* node) {
    auto* sprite = dynamic_cast<const Sprite*>(node);
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

}  // namespace

class ResultsScreen : public StopFixture {
protected:
    // A parked single-player stop that ends with the given times; the screen is just built.
    iphoneResults* showResults(const StopTimes& t, bool mistake = true) {
        startStop();
        parkCar();
        finishStop(t, mistake);
        results = dynamic_cast<iphoneResults*>(game()->resultsLayer);
        return results;
    }
    void reveal() { host->advance(1.35); }

    Menu* layoutMenu() const { return dynamic_cast<Menu*>(results->getChildByTag(kLayoutMenuTag)); }
    MenuItem* button(int tag) const {
        return layoutMenu() ? dynamic_cast<MenuItem*>(layoutMenu()->getChildByTag(tag)) : nullptr;
    }

    iphoneResults* results = nullptr;
};

TEST_F(ResultsScreen, RevealsTimesAndButtonsAtOnePointThreeSecondsAndRecordsTheStopThen) {
    ASSERT_NE(showResults(kStop14), nullptr);
    EXPECT_EQ(results->getParent(), game());
    EXPECT_EQ(results->getZOrder(), 1);
    for (int tag : {13, 15, 17, 19}) ASSERT_NE(button(tag), nullptr) << tag;

    host->advance(1.25);  // 75 frames: not yet
    EXPECT_FALSE(results->getLabelsLayer()->isVisible());
    EXPECT_FALSE(button(17)->isVisible());
    EXPECT_FALSE(button(17)->isEnabled());
    EXPECT_TRUE(std::isinf(shared()->maPitStopTimes[0])) << "recorded before the reveal";

    host->advance(0.1);  // past 1.3 s
    EXPECT_TRUE(results->isRevealed());
    EXPECT_TRUE(results->getLabelsLayer()->isVisible());
    for (int tag : {13, 15, 17, 19}) {
        EXPECT_TRUE(button(tag)->isVisible()) << tag;
        EXPECT_TRUE(button(tag)->isEnabled()) << tag;
    }
    EXPECT_FLOAT_EQ(shared()->maPitStopTimes[0], 14.25f);
    EXPECT_FLOAT_EQ(shared()->maComponentTimes[0], 7.5f);

    // The stop's times, slot by slot; the bests are read again after the record check: this first
    // stop set every one of them.
    const std::vector<std::string> current = {"  14.250", "  07.500", "  06.750", "  05.000",
                                              "  02.250", "  10.000", "  00.750"};
    for (int slot = 0; slot < iphoneResults::kSlots; ++slot) {
        EXPECT_EQ(results->getCurrentLabel(slot)->getString(), current[slot]) << slot;
        EXPECT_EQ(results->getBestLabel(slot)->getString(), current[slot]) << slot;
    }
    EXPECT_EQ(results->getCurrentLabel(0)->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(results->getCurrentLabel(6)->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(results->getCurrentLabel(0)->getPosition(), Vec2(245, 271));
    EXPECT_EQ(results->getCurrentLabel(6)->getPosition(), Vec2(220, 70));
    EXPECT_EQ(results->getBestLabel(1)->getPosition(), Vec2(370, 195));
    EXPECT_FLOAT_EQ(results->getBestLabel(0)->getScale(), 0.4f);
}

TEST_F(ResultsScreen, LugNutRatingFollowsTheTotalTime) {
    const struct {
        float total;
        int icons;
    } cases[] = {{15.002f, 1}, {15.001f, 2}, {13.001f, 2}, {13.0f, 3}, {12.001f, 3},
                 {12.0f, 4},   {11.1f, 4},   {11.09f, 5},  {300.5f, 1}};
    for (const auto& c : cases) EXPECT_EQ(iphoneResults::lugNutRating(c.total), c.icons) << c.total;

    // On screen: the first `icons` of the icons tagged 7 to 11 show and spin in one by one.
    ASSERT_NE(showResults({12.5f, 6, 6.5f, 4, 2, 9, 0.5f}), nullptr);
    host->advance(1.3);  // icon 0 starts at 1.2 s, icon 1 at 1.8 s
    EXPECT_GT(results->getChildByTag(7)->getOpacity(), 0);
    EXPECT_EQ(results->getChildByTag(8)->getOpacity(), 0);
    host->advance(2.0);  // every icon has finished (last start 2.4 s + 0.8 s)
    for (int i = 0; i < 5; ++i) {
        Node* icon = results->getChildByTag(7 + i);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisible(), i < 3) << i;
        if (i < 3) {
            EXPECT_EQ(icon->getOpacity(), 255) << i;
            EXPECT_FLOAT_EQ(icon->getScale(), 1.0f) << i;
            EXPECT_EQ(icon->getAnchorPoint(), Vec2(0.5f, 0.5f));
        }
    }
}

TEST_F(ResultsScreen, UnlockCheckCountsTwoStopsAndReportsEachNewCarOnce) {
    const struct {
        int completedBefore;
        float total;
        std::vector<std::string> pictures;
    } cases[] = {
        {0, 25.0f, {"iphoneUnlockCar2.png"}},
        {9, 25.0f, {"iphoneUnlockCar1.png", "iphoneUnlockCar2.png"}},
        {18,
         12.5f,
         {"iphoneUnlockCar4.png", "iphoneUnlockCar1.png", "iphoneUnlockCar2.png", "iphoneUnlockCar11.png",
          "iphoneUnlockCar7.png", "iphoneUnlockCar12.png", "iphoneUnlockCar8.png", "iphoneUnlockCar9.png"}},
    };
    for (const auto& c : cases) {
        shared()->resetForTesting();
        shared()->nCompletedPit = c.completedBefore;
        ASSERT_NE(showResults({c.total, c.total / 2, c.total / 2, 1, 1, 1, 1}), nullptr);
        EXPECT_EQ(shared()->nCompletedPit, c.completedBefore + 2);
        EXPECT_EQ(game()->unlockedCarPictures(), c.pictures) << c.completedBefore;
    }

    // The same cars again: nothing new to report.
    ASSERT_NE(showResults({12.5f, 6, 6.5f, 1, 1, 1, 1}), nullptr);
    EXPECT_TRUE(game()->unlockedCarPictures().empty());
}

TEST_F(ResultsScreen, FiveStopsUnderFifteenSecondsInARowUnlockCarFive) {
    for (int stop = 1; stop <= 5; ++stop) {
        ASSERT_NE(showResults({14.5f, 7, 7.5f, 1, 1, 1, 1}), nullptr);
        EXPECT_EQ(shared()->nPit15Secs5InARow, stop);
        const auto& pictures = game()->unlockedCarPictures();
        const bool car5 = std::find(pictures.begin(), pictures.end(), "iphoneUnlockCar5.png") != pictures.end();
        EXPECT_EQ(car5, stop == 5) << stop;
    }
    ASSERT_NE(showResults({15.0f, 7, 8, 1, 1, 1, 1}), nullptr);
    EXPECT_EQ(shared()->nPit15Secs5InARow, 0);
    EXPECT_EQ(shared()->nPit12Secs5InARow, 0);
    ASSERT_NE(showResults({11.0f, 5, 6, 1, 1, 1, 1}), nullptr);
    EXPECT_EQ(shared()->nPit11Secs3InARow, 1);
    EXPECT_EQ(shared()->nPit12Secs5InARow, 1);
}

TEST_F(ResultsScreen, UnlockCardsShowOneAtATimeBesideTheTimesAndATapSkipsOne) {
    // A clean stop: car 3 from the stop itself, then car 2 (first screen) and car 7 (under 20 s).
    ASSERT_NE(showResults({18.0f, 9, 9, 1, 1, 1, 1}, /*mistake=*/false), nullptr);
    const std::vector<std::string> expected = {"iphoneUnlockCar3.png", "iphoneUnlockCar2.png", "iphoneUnlockCar7.png"};
    EXPECT_EQ(game()->unlockedCarPictures(), expected);
    EXPECT_TRUE(results->getUnlockPictures().empty()) << "shown before the reveal";

    reveal();
    const auto& cards = results->getUnlockPictures();
    ASSERT_EQ(cards.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(endsWith(textureOf(cards[i]), expected[i])) << i;
    // No card hides a time, current or best.
    for (size_t i = 0; i < cards.size(); ++i) {
        const Rect card = cards[i]->worldBoundingBox();
        for (int slot = 0; slot < iphoneResults::kSlots; ++slot) {
            EXPECT_FALSE(card.intersectsRect(results->getCurrentLabel(slot)->worldBoundingBox())) << i << " " << slot;
            EXPECT_FALSE(card.intersectsRect(results->getBestLabel(slot)->worldBoundingBox())) << i << " " << slot;
        }
    }

    host->advance(0.3);
    ASSERT_EQ(results->shownUnlockPicture(), cards[0]);
    EXPECT_TRUE(cards[0]->isVisible());
    EXPECT_EQ(cards[0]->getOpacity(), 255);
    EXPECT_FALSE(cards[1]->isVisible());

    tap(cards[0]);  // skips to the next card at once
    EXPECT_FALSE(cards[0]->isVisible());
    EXPECT_EQ(results->shownUnlockPicture(), cards[1]);
    EXPECT_TRUE(cards[1]->isVisible());

    host->advance(2.6);  // each card holds 2.5 s unless skipped
    EXPECT_FALSE(cards[1]->isVisible());
    EXPECT_EQ(results->shownUnlockPicture(), cards[2]);
    host->advance(2.6);
    EXPECT_EQ(results->shownUnlockPicture(), nullptr);
    for (const Sprite* card : cards) EXPECT_FALSE(card->isVisible());
}

// The badge sits in the total panel beside the total, clear of the header band and of the panel's
// corners even at the top of its pulse; the rating tray fills the band under the total.
TEST_F(ResultsScreen, NewRecordBadgeAndRatingTraySitInsideTheTopLeftPanels) {
    shared()->maPitStopTimes[0] = 20.0f;
    ASSERT_NE(showResults(kStop14), nullptr);
    reveal();
    ASSERT_TRUE(results->isNewRecordShown());
    const Rect panel = results->getChildByTag(1)->worldBoundingBox();  // the current total's panel
    const float headerBottom = 300;                                    // the header band: y 300 to 320
    Sprite* badge = results->getNewRecordBadge();
    for (int frame = 0; frame < 60; ++frame) {  // a whole pulse
        const Rect box = badge->worldBoundingBox();
        EXPECT_LE(box.getMaxY(), std::min(headerBottom, panel.getMaxY()));
        EXPECT_GE(box.getMinX(), panel.getMinX());
        EXPECT_GE(box.getMinY(), panel.getMinY());
        EXPECT_FALSE(box.intersectsRect(results->getCurrentLabel(0)->worldBoundingBox()));
        host->stepFrames(1);
    }

    // Under the total: the rating tray, from the total panel down to the splits panel.
    const Rect splits = results->getChildByTag(0)->worldBoundingBox();
    const Rect tray = results->getChildByTag(6)->worldBoundingBox();
    EXPECT_LE(tray.getMaxY(), panel.getMinY());
    EXPECT_LE(panel.getMinY() - tray.getMaxY(), 4);
    EXPECT_GE(tray.getMinY(), splits.getMaxY());
    EXPECT_LE(tray.getMinY() - splits.getMaxY(), 4);
}

// A rating below five shows the unearned nuts as empty slots: the tray is drawn with a socket
// under each of the five icons.
TEST_F(ResultsScreen, RatingTrayShowsAnEmptySlotUnderEveryIcon) {
    ASSERT_NE(showResults({14.5f, 7, 7.5f, 1, 1, 1, 1}), nullptr);  // two nuts
    host->advance(4.5);
    auto* tray = dynamic_cast<Sprite*>(results->getChildByTag(6));
    ASSERT_NE(tray, nullptr);
    Image picture;
    ASSERT_TRUE(picture.initWithImageFile(tray->getTexture()->getPath()));
    const Rect trayBox = tray->worldBoundingBox();
    const float scale = float(picture.getWidth()) / trayBox.size.width;
    auto pixel = [&](Vec2 world) {
        const int x = int((world.x - trayBox.getMinX()) * scale);
        const int y = int((trayBox.getMaxY() - world.y) * scale);  // image rows run downward
        const uint8_t* p = picture.getData().data() + (size_t(y) * size_t(picture.getWidth()) + size_t(x)) * 4;
        return int(p[0]) + p[1] + p[2];
    };
    for (int i = 0; i < 5; ++i) {
        Node* icon = results->getChildByTag(7 + i);
        EXPECT_EQ(icon->isVisible(), i < 2) << i;
        const Rect box = icon->worldBoundingBox();
        // The socket's rim, halfway between the icon's centre and its edge, is lighter than the
        // bare tray beside the icon.
        const Vec2 rim(box.getMidX() - box.size.width * 0.3f, box.getMidY());
        const Vec2 bare(box.getMinX() - 4, box.getMidY());
        EXPECT_GT(pixel(rim), pixel(bare) + 30) << i;
    }
}

TEST_F(ResultsScreen, NewRecordBadgeShowsOnlyForABetterBestTotal) {
    const struct {
        float previousBest;
        bool badge;
    } cases[] = {{20.0f, true}, {14.25f, false}, {kInf, true}, {10.0f, false}};
    for (const auto& c : cases) {
        shared()->resetForTesting();
        shared()->maPitStopTimes[0] = c.previousBest;
        ASSERT_NE(showResults(kStop14), nullptr);
        EXPECT_EQ(results->getNewRecordBadge()->getOpacity(), 0);
        reveal();
        host->advance(0.3);
        EXPECT_EQ(results->isNewRecordShown(), c.badge) << c.previousBest;
        EXPECT_EQ(results->getNewRecordBadge()->getOpacity() > 0, c.badge) << c.previousBest;
    }
}

TEST_F(ResultsScreen, TabsSwitchBetweenLocalAndOnlineBests) {
    shared()->maComponentTimes[0] = 10.25f;
    shared()->maOnlineBestTimes[1] = 9.5f;
    shared()->maOnlineBestTimes[2] = -1.0f;  // negative: unset
    ASSERT_NE(showResults(kStop14), nullptr);
    reveal();
    Sprite* local = results->getLocalTab();
    Sprite* online = results->getOnlineTab();
    ASSERT_NE(local, nullptr);
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(local->isVisible());
    EXPECT_FALSE(online->isVisible());
    EXPECT_EQ(results->getBestLabel(1)->getString(), "  07.500") << "this stop's 7.5 s beat 10.25 s";

    tap(online);  // the hidden tab's area still counts
    EXPECT_TRUE(online->isVisible());
    EXPECT_FALSE(local->isVisible());
    EXPECT_EQ(results->getBestLabel(0)->getString(), "none");
    EXPECT_EQ(results->getBestLabel(1)->getString(), "  09.500");
    EXPECT_EQ(results->getBestLabel(2)->getString(), "none");

    tap(Vec2(3, 3));  // outside both tabs and every button
    EXPECT_TRUE(online->isVisible());
    EXPECT_EQ(results->getBestLabel(1)->getString(), "  09.500");

    tap(local);
    EXPECT_TRUE(local->isVisible());
    EXPECT_FALSE(online->isVisible());
    EXPECT_EQ(results->getBestLabel(1)->getString(), "  07.500");
}

TEST_F(ResultsScreen, BestTextShowsNoneForUnsetTimes) {
    EXPECT_EQ(iphoneResults::localBestText(kInf), "none");
    EXPECT_EQ(iphoneResults::localBestText(75.25f), "1:15.250");
    EXPECT_EQ(iphoneResults::onlineBestText(kInf), "none");
    EXPECT_EQ(iphoneResults::onlineBestText(-0.5f), "none");
    EXPECT_EQ(iphoneResults::onlineBestText(0.0f), "  00.000");
    EXPECT_EQ(iphoneResults::onlineBestText(2147483.75f), "none");
}

TEST_F(ResultsScreen, ShareButtonsReachTheBridge) {
    ASSERT_NE(showResults(kStop14), nullptr);
    iphoneInGame* stop = game();
    reveal();
    tvo::platform::recorders().android->clear();
    testing::internal::CaptureStdout();
    tap(button(iphoneResults::kTagFacebook));
    tap(button(iphoneResults::kTagTwitter));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> expected = {"postMessageDialog   14.250",
                                               std::string("openURL ") + BuildSettings::twitterUrl()};
    EXPECT_EQ(tvo::platform::recorders().android->calls(), expected);
    EXPECT_NE(out.find("DEBUG: Opt: "), std::string::npos);
    EXPECT_EQ(runningLayer<iphoneInGame>(), stop) << "sharing leaves the screen up";
}

TEST_F(ResultsScreen, ButtonsDoNothingBeforeTheReveal) {
    ASSERT_NE(showResults(kStop14), nullptr);
    iphoneInGame* stop = game();
    host->advance(0.5);
    tap(button(iphoneResults::kTagRetry));
    EXPECT_EQ(runningLayer<iphoneInGame>(), stop);
    EXPECT_FALSE(results->isRevealed());
}

TEST_F(ResultsScreen, RetryStartsANewStopDirectly) {
    ASSERT_NE(showResults(kStop14), nullptr);
    reveal();
    iphoneInGame* old = game();
    tap(button(iphoneResults::kTagRetry));
    iphoneInGame* fresh = runningLayer<iphoneInGame>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->gameType, kGameNormal);
    EXPECT_EQ(fresh->resultsLayer, nullptr);
}

TEST_F(ResultsScreen, QuitGoesThroughTheLoadingSceneToTheHub) {
    ASSERT_NE(showResults(kStop14), nullptr);
    reveal();
    shared()->nNextScene = 0;
    tap(button(iphoneResults::kTagQuit));
    EXPECT_NE(runningLayer<iphoneLoading>(), nullptr);
    EXPECT_EQ(shared()->nNextScene, 1);
    host->advance(2.6);
    EXPECT_NE(runningLayer<iphoneMainMenu>(), nullptr);
}

// The best column beside NEW RECORD! shows the record just set (read after the record check), and
// the online tab tells a player who is not signed in how to get online bests.
TEST_F(ResultsScreen, TheBestColumnShowsTheNewRecordAndTheOnlineTabHintsAtSigningIn) {
    struct Case {
        const char* user;
        bool hint;
    };
    for (const Case c : {Case{SettingsKeys::kUserNameNone, true}, Case{"Ann", false}}) {
        SCOPED_TRACE(c.user);
        shared()->resetForTesting();
        UserDefault::getInstance()->setStringForKey(SettingsKeys::kUserName, c.user);
        ASSERT_NE(showResults(kStop14), nullptr);
        EXPECT_EQ(results->getBestLabel(0)->getString(), "none") << "no best before this stop";
        reveal();
        ASSERT_TRUE(results->isNewRecordShown());
        EXPECT_EQ(results->getBestLabel(0)->getString(), iphoneResults::localBestText(kStop14.total));
        EXPECT_EQ(results->getBestLabel(1)->getString(), iphoneResults::localBestText(kStop14.right));
        ASSERT_NE(results->getOnlineHint(), nullptr);
        EXPECT_FALSE(results->getOnlineHint()->isVisible());

        tap(results->getOnlineTab());
        EXPECT_EQ(results->getBestLabel(0)->getString(), "none");
        EXPECT_EQ(results->getOnlineHint()->isVisible(), c.hint);
        tap(results->getLocalTab());
        EXPECT_FALSE(results->getOnlineHint()->isVisible());
    }
}
