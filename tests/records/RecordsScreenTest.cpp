// The records screen on the hub: the rows built from the cache, the two views and their tabs, the
// refresh of the texts, and the challenge a tap on a listed name offers (answered through the
// recording Android side).

#include "RecordsFixture.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "platform/AndroidBridge.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "records/TopListLayout.h"

namespace {

tvo::LabelTTF* row(iphoneMainMenu* hub, int tag) {
    return dynamic_cast<tvo::LabelTTF*>(HubView(*hub).leaderboardContainer()->getChildByTag(tag));
}
std::string text(iphoneMainMenu* hub, int tag) {
    tvo::LabelTTF* label = row(hub, tag);
    return label ? label->getString() : "<no row>";
}
std::string statText(iphoneMainMenu* hub, int tag) {
    auto* label = dynamic_cast<tvo::LabelTTF*>(HubView(*hub).recordsScreen()->getChildByTag(tag));
    return label ? label->getString() : "<no label>";
}

}  // namespace

class RecordsScreenTest : public RecordsFixture {
protected:
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const std::string& call : tvo::platform::recorders().android->calls())
            if (call.rfind("showYesNoDialog", 0) == 0) out.push_back(call);
        return out;
    }
    // Opens the records screen on its top lists, by touches.
    void openTopLists() {
        hub()->actionRecord(nullptr);
        settle();
        tap("leaderboardsTab");
        settle();
        ASSERT_TRUE(hub()->recordsTopListsInView());
    }
    // Where the name row with `tag` is on the screen, a little right of its left end.
    tvo::Vec2 rowPoint(int tag) {
        tvo::LabelTTF* label = row(hub(), tag);
        return HubView(*hub()).leaderboardContainer()->convertToWorldSpace(label->getPosition()) + tvo::Vec2(10, 0);
    }
};

TEST_F(RecordsScreenTest, RowsAreBuiltForThePresentRanksWithTheirTextsAndPlaces) {
    cache("fastest_pitstop", 1, "Al", 11.5);
    cache("fastest_pitstop", 3, "Bo", 12.25);  // rank 2 stays absent (0)
    cache("fastest_pitstop", 4, "Zero", 0.0);  // a value of exactly 0 is no rank
    cache("matches_won", 1, "Cy", 7);
    iphoneMainMenu* menu = enterHub();
    const float W = HubView(*menu).winSize().width, H = HubView(*menu).winSize().height;

    EXPECT_EQ(text(menu, 1), " 1.  Al: ");
    EXPECT_EQ(text(menu, 26), "11.500 sec ");
    EXPECT_EQ(row(menu, 2), nullptr);
    EXPECT_EQ(row(menu, 4), nullptr);
    EXPECT_EQ(text(menu, 3), " 3.  Bo: ");
    EXPECT_EQ(text(menu, 101), " 1.  Cy: ");
    EXPECT_EQ(text(menu, 126), "7 Win ") << "a wins row is built with a capital W";

    tvo::LabelTTF* rank3 = row(menu, 3);
    EXPECT_FLOAT_EQ(rank3->getPositionX(), W / 2.2f);
    EXPECT_FLOAT_EQ(rank3->getPositionY(), 2.5f * H + 267 - 2 * 22);
    EXPECT_FLOAT_EQ(row(menu, 28)->getPositionX(), rank3->getPositionX() + rank3->getContentSize().width + 5);
    EXPECT_FLOAT_EQ(row(menu, 28)->getPositionY(), rank3->getPositionY());
    // The averages are empty; the wins hang under the place the averages' first rank would take.
    EXPECT_FLOAT_EQ(row(menu, 101)->getPositionY(), rank3->getPositionY() - 112 - 112);

    auto* scroll = dynamic_cast<tvo::ScrollView*>(HubView(*menu).leaderboardContainer()->getParent());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getContentOffset(), tvo::Vec2(0, -2.5f * H - 70));
    EXPECT_FLOAT_EQ(HubView(*menu).leaderboardContainer()->getContentSize().height, 70 + 3.5f * H);

    // A refresh rewrites the texts of existing rows; a rank that came later gets no row.
    cache("fastest_pitstop", 1, "Ann", 10.75);
    cache("fastest_pitstop", 2, "Late", 11.0);
    menu->actionRecord(nullptr);
    EXPECT_EQ(text(menu, 1), " 1.  Ann: ");
    EXPECT_EQ(text(menu, 26), "10.750 sec ");
    EXPECT_EQ(text(menu, 126), "7 win ");
    EXPECT_EQ(row(menu, 2), nullptr);
    // The next hub shows it.
    EXPECT_EQ(text(enterHub(), 2), " 2.  Late: ");
}

TEST_F(RecordsScreenTest, TheTabsSwitchBetweenTheTwoViews) {
    settings()->setIntegerForKey(SettingsKeys::kMatchesWon, 1);
    settings()->setIntegerForKey(SettingsKeys::kAllMatches, 4);
    settings()->setStringForKey(SettingsKeys::kUserName, "Al");
    iphoneMainMenu* menu = enterHub();
    auto ownViewShown = [&] {
        bool shown = HubView(*menu).recordsScreen()->getChildByTag(501)->isVisible();
        for (int tag = 601; tag <= 607; ++tag)
            shown = shown && HubView(*menu).recordsScreen()->getChildByTag(tag)->isVisible();
        return shown;
    };
    EXPECT_FALSE(HubView(*menu).myRecordsTab()->isEnabled());
    EXPECT_TRUE(HubView(*menu).leaderboardsTab()->isEnabled());
    EXPECT_FALSE(HubView(*menu).leaderboardContainer()->isVisible());
    EXPECT_TRUE(ownViewShown());
    EXPECT_EQ(statText(menu, 607), " ") << "the name comes when the screen is first shown";

    menu->actionRecord(nullptr);
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenRecords);
    EXPECT_EQ(statText(menu, 603), "25.00 % ");
    EXPECT_EQ(statText(menu, 607), "Al");

    tap("leaderboardsTab");
    EXPECT_TRUE(HubView(*menu).myRecordsTab()->isEnabled());
    EXPECT_FALSE(HubView(*menu).leaderboardsTab()->isEnabled());
    EXPECT_TRUE(HubView(*menu).leaderboardContainer()->isVisible());
    EXPECT_FALSE(ownViewShown());
    EXPECT_TRUE(menu->isTouchEnabled());

    tap("myRecordsTab");
    EXPECT_FALSE(HubView(*menu).myRecordsTab()->isEnabled());
    EXPECT_FALSE(HubView(*menu).leaderboardContainer()->isVisible());
    EXPECT_TRUE(ownViewShown());

    tap("leaderboardsTab");
    menu->actionRecord(nullptr);  // the Records button always opens on the own records
    EXPECT_TRUE(ownViewShown());
    EXPECT_FALSE(menu->recordsTopListsInView());

    // The six numbers stand in one column, left-aligned, top to bottom.
    const tvo::Node* first = HubView(*menu).recordsScreen()->getChildByTag(601);
    for (int tag = 602; tag <= 606; ++tag) {
        const tvo::Node* stat = HubView(*menu).recordsScreen()->getChildByTag(tag);
        EXPECT_FLOAT_EQ(stat->getPositionX(), first->getPositionX()) << tag;
        EXPECT_EQ(stat->getAnchorPoint(), tvo::Vec2(0, 0.5f)) << tag;
        EXPECT_LT(stat->getPositionY(), HubView(*menu).recordsScreen()->getChildByTag(tag - 1)->getPositionY()) << tag;
    }
}

TEST_F(RecordsScreenTest, ATappedNameIsOfferedAChallengeAndYesOpensTheChooserForIt) {
    settings()->setStringForKey(SettingsKeys::kUserName, "Me");
    cache("fastest_pitstop", 1, "Ann", 11.0);
    cache("best_match_avg", 2, "Al", 13.0);
    cache("matches_won", 1, "Bo", 3);
    enterHub();
    openTopLists();

    tapAt(rowPoint(52));  // rank 2 of the averages
    EXPECT_EQ(setting(SettingsKeys::kOppName), "Al");
    EXPECT_EQ(questions(), (std::vector<std::string>{"showYesNoDialog Challenge Al to a Match?|Challenge|2"}));

    tvo::platform::postYesNoAnswer(false, 2);
    host->stepFrames(1);
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenRecords) << "no does nothing";

    // The player's own row asks nothing (there is nobody to challenge) and picks no opponent.
    tvo::platform::recorders().android->clear();
    cache("fastest_pitstop", 2, "Me", 12.0);
    enterHub();
    openTopLists();
    tapAt(rowPoint(2));
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(setting(SettingsKeys::kOppName), "Al");

    tapAt(rowPoint(101));
    EXPECT_EQ(setting(SettingsKeys::kOppName), "Bo");
    tvo::platform::postYesNoAnswer(true, 2);
    host->stepFrames(1);
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
    EXPECT_EQ(HubView(*hub()).pendingOpponent(), "Bo");
}

// A touch that moves 5 points or more between beginning and end is a scroll, never a question;
// touches on the own-records view never ask either.
TEST_F(RecordsScreenTest, ScrollsAndTheOwnRecordsViewNeverAsk) {
    cache("fastest_pitstop", 1, "Ann", 11.0);
    enterHub();
    hub()->actionRecord(nullptr);
    settle();
    // The name row is hidden with its view, but where it is stays known.
    const tvo::Vec2 at = rowPoint(1);
    tapAt(at);
    EXPECT_TRUE(questions().empty());

    tap("leaderboardsTab");
    const tvo::Vec2 start = rowPoint(1);
    struct Case {
        float dy;
        bool asks;
    };
    for (const Case c : {Case{4.5f, true}, Case{-5, false}, Case{5, false}, Case{40, false}}) {
        tvo::platform::recorders().android->clear();
        host->touchDown(1, start);
        host->stepFrames(1);
        host->touchMove(1, start + tvo::Vec2(0, c.dy));
        host->stepFrames(1);
        host->touchUp(1, start + tvo::Vec2(0, c.dy));
        host->stepFrames(1);
        settle();
        EXPECT_EQ(questions().size(), c.asks ? 1u : 0u) << "moved " << c.dy;
    }
}

// Full lists scrolled to their end by a finger: the last rank of the last list sits above the
// bottom bar, where it can be read and tapped.
TEST_F(RecordsScreenTest, TheLastRankScrolledToTheEndClearsTheBottomBar) {
    for (const char* listName : {"fastest_pitstop", "best_match_avg", "matches_won"})
        for (int r = 1; r <= tvo::records::kRanks; ++r) cache(listName, r, "P" + std::to_string(r), 10 + r);
    enterHub();
    openTopLists();
    for (int i = 0; i < 20; ++i) {
        const tvo::Vec2 from(400, 60);
        host->touchDown(1, from);
        host->stepFrames(1);
        for (int step = 1; step <= 10; ++step) {
            host->touchMove(1, from + tvo::Vec2(0, 20.0f * float(step)));
            host->stepFrames(1);
        }
        host->touchUp(1, from + tvo::Vec2(0, 200));
        settle();
    }
    auto* scroll = dynamic_cast<tvo::ScrollView*>(HubView(*hub()).leaderboardContainer()->getParent());
    ASSERT_EQ(scroll->getContentOffset(), scroll->maxContainerOffset()) << "scrolled to the end";
    tvo::LabelTTF* last = row(hub(), 100 + tvo::records::kRanks);
    ASSERT_NE(last, nullptr);
    const float bottom = last->worldBoundingBox().getMinY();
    EXPECT_GE(bottom, tvo::records::TopListLayout::kBottomBarHeight) << "rank 25 under the bottom bar";
    EXPECT_TRUE(questions().empty()) << "scrolling asks nothing";
    tapAt(rowPoint(100 + tvo::records::kRanks));
    EXPECT_EQ(questions(), (std::vector<std::string>{"showYesNoDialog Challenge P25 to a Match?|Challenge|2"}));
}
