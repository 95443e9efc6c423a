// Screen 7, the Facebook friends list, built anew from each friend list the Android side delivers:
// a top bar with Back, one row per friend in a scroll view whose top lines up with the top of the
// screen, and an invite button under the rows. A tap on a row is in MainMenuCreateGame.cpp. The
// hub's high-score and posting callbacks do nothing.

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Utf8.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

namespace {
constexpr const char* kFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr float kLineHeight = 70;   // the list is 70 points per friend, plus one line
constexpr float kInviteStep = 65;   // the invite button sits 65 (n + 1) below the bar's centre
constexpr float kInviteMargin = 8;  // between the invite button and the end of a scrolling list
constexpr float kNameFontSize = 20;
constexpr float kInitialFontSize = 40;
constexpr float kInitialInset = 42;  // the initial's centre, from the row's left edge
// The name is centred in a 250-point-wide box one line high, so it sits on the row's middle both
// ways (labels set their text at the top of a taller box).
const Size kNameBox(250, 0);
}  // namespace

// Filled on each friend-list answer.
void iphoneMainMenu::buildFBFriendsScreen() {}

void iphoneMainMenu::fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) {
    m_fbFriends.friends.clear();
    hideLoading();
    if (result != 1) return;
    for (const FBFriend& f : friends) {
        log("Frnd Names : %s", f.name.c_str());
        m_fbFriends.friends.push_back(f);
    }

    // A new list replaces the rows of the last one.
    m_fbFriends.screen->removeAllChildren();
    m_fbFriends.list = nullptr;
    const float W = m_winSize.width, H = m_winSize.height;
    const float n = float(m_fbFriends.friends.size());

    Sprite* bar = addTopBarWithBack(m_fbFriends.screen, "KVT_0012_TopBar@2x.png", false);
    const Vec2 barAt = bar->getPosition();

    // The invite button hangs 65 points per line under the bar while the list grows by 70, so
    // with four to seven friends it would end below the list and could never be scrolled fully
    // into view: such a list grows down by what is missing.
    Sprite* inviteLook = Sprite::create("inviteFriends@2x.png");
    const float inviteBottom = barAt.y - kInviteStep * (n + 1) - inviteLook->getContentSize().height / 2;
    float listHeight = kLineHeight * (n + 1);
    const float missing = kInviteMargin - (inviteBottom - (H - listHeight));
    if (listHeight > H && missing > 0) listHeight += missing;

    m_fbFriends.list = Layer::create();
    const Size listSize(W, listHeight);
    m_fbFriends.list->setContentSize(listSize);
    m_fbFriends.list->setName("fbFriendList");
    ScrollView* scroll = ScrollView::create(m_winSize, m_fbFriends.list);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setContentSize(listSize);
    const Vec2 offset(0, H - listSize.height);
    scroll->setContentOffset(offset);
    scroll->setName("fbFriendScroll");
    m_fbFriends.screen->addChild(scroll);

    // Positions below are where things sit on the screen with the list at its top.
    for (size_t i = 1; i <= m_fbFriends.friends.size(); ++i) {
        Sprite* row = Sprite::create("KVT_0012_YourTurn-BG@2x.png");
        const Size rowSize = row->getContentSize();
        row->setPosition(Vec2(barAt.x, barAt.y - float(i) * rowSize.height) - offset);
        row->setName("fbFriendRow" + std::to_string(i));
        m_fbFriends.list->addChild(row, 0, int(i));

        const std::string& name = m_fbFriends.friends[i - 1].name;
        LabelTTF* label = LabelTTF::create(name, kFont, kNameFontSize, kNameBox, TextAlignment::Center);
        label->setColor(Color3B::BLACK);
        label->setPosition(rowSize.width / 2, rowSize.height / 2);
        row->addChild(label);
        LabelTTF* initial = LabelTTF::create(utf8::prefix(name, 1), kFont, kInitialFontSize);
        initial->setColor(Color3B::BLACK);
        initial->setPosition(kInitialInset, rowSize.height / 2);
        initial->setVisible(false);
        row->addChild(initial);
    }

    MenuItem* invite = MenuItemSprite::create(inviteLook, Sprite::create("inviteFriends@2x.png"),
                                              [this](Ref* s) { actionInviteFBFriends(s); });
    invite->setName("inviteFriendsButton");
    Menu* menu = Menu::create({invite});
    menu->setPosition(0, 0);
    invite->setPosition(Vec2(barAt.x, barAt.y - kInviteStep * (n + 1)) - offset);
    m_fbFriends.list->addChild(menu);

    layerTransition(m_fbFriends.screen);
}

void iphoneMainMenu::actionInviteFBFriends(Ref*) { invitFriends(); }

void iphoneMainMenu::fbHighScoreCallback(int) {}
void iphoneMainMenu::fbPostMessageCallBack(int) {}
void iphoneMainMenu::fbPostScorecallback(int) {}
