// The Facebook friends screen, built from the friend lists the recording Android side delivers
// through the bridge: its rows and their places, the hidden initials, the invite button, a second
// list replacing the first, a failed list, and the tap that challenges a friend.

#include "accounts/AccountsFixture.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "platform/AndroidBridge.h"
#include "platform/recording/RecordingAndroidBridge.h"

namespace {

std::vector<tvo::Node*> rowsOf(iphoneMainMenu* hub) {
    std::vector<tvo::Node*> rows;
    for (int i = 1; HubView(*hub).fbFriendList() && HubView(*hub).fbFriendList()->getChildByTag(i); ++i)
        rows.push_back(HubView(*hub).fbFriendList()->getChildByTag(i));
    return rows;
}

// The labels of a row: the name, then the initial.
std::vector<tvo::LabelTTF*> labelsOf(tvo::Node* row) {
    std::vector<tvo::LabelTTF*> out;
    for (tvo::Node* child : row->getChildren())
        if (auto* label = dynamic_cast<tvo::LabelTTF*>(child)) out.push_back(label);
    return out;
}

}  // namespace

class FriendsScreenTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        settings()->setStringForKey(SettingsKeys::kUserName, "Me");
    }
    void friendsArrive(bool success, const std::string& list) {
        tvo::platform::postFriendListAnswer(success, list);
        host->stepFrames(1);
        settle();
    }
    static tvo::Vec2 onScreen(const tvo::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

TEST_F(FriendsScreenTest, AListBecomesRowsUnderTheTopBarWithHiddenInitialsAndAnInviteButton) {
    enterHub();
    hub()->showLoading();
    friendsArrive(true, "Ann;Bo\xC3\xA9;Cy;");
    iphoneMainMenu* menu = hub();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenFBFriends);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    ASSERT_EQ(HubView(*menu).fbFriends().size(), 3u);
    EXPECT_EQ(HubView(*menu).fbFriends()[1].name, "Bo\xC3\xA9");

    const float W = HubView(*menu).winSize().width, H = HubView(*menu).winSize().height;
    auto* scroll = dynamic_cast<tvo::ScrollView*>(HubView(*menu).fbFriendList()->getParent());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(HubView(*menu).fbFriendList()->getContentSize(), tvo::Size(W, 70 * 4));
    EXPECT_EQ(scroll->getContentOffset(), tvo::Vec2(0, H - 70 * 4));

    tvo::Node* bar = nullptr;
    for (tvo::Node* child : HubView(*menu).fbFriendsScreen()->getChildren())
        if (dynamic_cast<tvo::Sprite*>(child)) bar = child;
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPositionY(), H - bar->getContentSize().height / 2);

    const std::vector<tvo::Node*> rows = rowsOf(menu);
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"Ann", "Bo\xC3\xA9", "Cy"};
    const char* initials[] = {"A", "B", "C"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const float rowHeight = rows[i]->getContentSize().height;
        EXPECT_EQ(onScreen(rows[i]), tvo::Vec2(bar->getPositionX(), bar->getPositionY() - float(i + 1) * rowHeight));
        const auto labels = labelsOf(rows[i]);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->getString(), names[i]);
        EXPECT_TRUE(labels[0]->isVisible());
        EXPECT_EQ(labels[0]->getColor(), tvo::Color3B::BLACK);
        EXPECT_EQ(labels[1]->getString(), initials[i]);
        EXPECT_FALSE(labels[1]->isVisible());
        EXPECT_FLOAT_EQ(labels[1]->getPositionX(), 42);
    }
    tvo::Node* invite = node("inviteFriendsButton");
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(onScreen(invite), tvo::Vec2(bar->getPositionX(), bar->getPositionY() - 65 * 4));

    tap("inviteFriendsButton");

    // Five friends: the list scrolls, and at its end the invite button is whole on the screen.
    friendsArrive(true, "A1;A2;A3;A4;A5;");
    auto* longScroll = dynamic_cast<tvo::ScrollView*>(HubView(*hub()).fbFriendList()->getParent());
    longScroll->setContentOffset(longScroll->maxContainerOffset());
    const tvo::Rect box = node("inviteFriendsButton")->worldBoundingBox();
    EXPECT_GE(box.getMinY(), 0);
    EXPECT_GE(HubView(*hub()).fbFriendList()->getContentSize().height, 70 * 6);
    const auto& calls = tvo::platform::recorders().android->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "inviteFreind"), 1);
}

TEST_F(FriendsScreenTest, ASecondListReplacesTheRowsAndAFailedOneEmptiesTheListOnly) {
    enterHub();
    friendsArrive(true, "Ann;Bo;Cy;");
    friendsArrive(true, "Dee;Eve;");
    EXPECT_EQ(rowsOf(hub()).size(), 2u);
    EXPECT_EQ(labelsOf(rowsOf(hub())[0])[0]->getString(), "Dee");
    size_t scrolls = 0;
    for (tvo::Node* child : HubView(*hub()).fbFriendsScreen()->getChildren())
        scrolls += dynamic_cast<tvo::ScrollView*>(child) ? 1 : 0;
    EXPECT_EQ(scrolls, 1u) << "one list, never two on top of each other";
    // The screen was in view: it dropped and slid in again, and is in view once more.
    EXPECT_EQ(HubView(*hub()).fbFriendsScreen()->getPosition(), tvo::Vec2(0, 0));
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenFBFriends);

    // A list that comes while the screen still slides in from the last one.
    tvo::platform::postFriendListAnswer(true, "Fay;");
    host->stepFrames(3);
    friendsArrive(true, "Gus;Hal;");
    EXPECT_EQ(HubView(*hub()).fbFriendsScreen()->getPosition(), tvo::Vec2(0, 0));
    EXPECT_EQ(labelsOf(rowsOf(hub())[1])[0]->getString(), "Hal");

    hub()->actionNewGame(nullptr);
    settle();
    EXPECT_EQ(HubView(*hub()).fbFriendsScreen()->getPosition(), tvo::Vec2(HubView(*hub()).winSize().width, 0));
    friendsArrive(false, "Zed;");
    EXPECT_TRUE(HubView(*hub()).fbFriends().empty());
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenNewMatch) << "the screen in view stays";

    // Names as the bridge parses them: an empty name is a friend too; text after the last ";" is not.
    friendsArrive(true, ";Tail");
    ASSERT_EQ(HubView(*hub()).fbFriends().size(), 1u);
    EXPECT_EQ(HubView(*hub()).fbFriends()[0].name, "");
}

TEST_F(FriendsScreenTest, ATappedFriendIsChallengedAndADragChallengesNobody) {
    enterHub();
    friendsArrive(true, "Ann;Bo;Cy;");
    const tvo::Vec2 bo = onScreen(rowsOf(hub())[1]);

    host->touchDown(1, bo);
    host->stepFrames(1);
    host->touchMove(1, bo + tvo::Vec2(0, 12));
    host->stepFrames(1);
    host->touchUp(1, bo + tvo::Vec2(0, 12));
    host->stepFrames(1);
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenFBFriends);
    EXPECT_EQ(eventCount("Facebook Matches"), 0u);

    tapAt(onScreen(rowsOf(hub())[1]));
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
    EXPECT_EQ(HubView(*hub()).pendingOpponent(), "Bo");
    EXPECT_EQ(eventCount("Facebook Matches"), 1u);
}
