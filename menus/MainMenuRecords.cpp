// Screen 11, the records screen: the player's own statistics (the my-records view) and the three
// top-25 lists (the leaderboards view), switched by two tabs at the bottom; a tap on a listed name
// offers a match against that player. The top lists are posted to and fetched from the cloud
// service here; what an answer does to the cache, the texts and the row geometry are in records/.
//
// The rows are built with the hub for the ranks present in the cache then, and again whenever a
// top-list answer arrives; showing the screen (actionRecord) rewrites the texts of the rows.

#include <cstdio>

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponse.h"
#include "cloud/ScoreBoardService.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "records/OwnRecords.h"
#include "records/TopList.h"
#include "records/TopListAnswer.h"
#include "records/TopListLayout.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {

constexpr const char* kFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr int kPictureTag = 501;
constexpr int kFirstHeaderTag = 502;  // the pit stop times header
constexpr float kNameFontSize = 30;
constexpr float kStatFontSize = 26;
constexpr float kRowFontSize = 20;
constexpr float kTapSlop = 5;  // a touch that moved this far is a scroll
// The player's name is centred in a 250-point-wide box one line high, so it sits on its place both
// ways (labels set their text at the top of a taller box).
const Size kNameBox(250, 0);
const Color3B kGreen{119, 191, 67};
const char* const kHeaderImages[3] = {"records-kvt-_0002_Top-25-Pit-Stop-Times.png",
                                      "records-kvt-_0001_Top-25-Match-Averages.png",
                                      "records-kvt-_0000_Top-25-Players.png"};

void initCloud() { tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey()); }

// Offsets of the six numbers from W / 1.5, and their y: one column, just right of the captions,
// which the picture sets flush right at one x.
struct StatPlace {
    int tag;
    float dx, y;
};
constexpr float kStatColumnDx = 33;
constexpr StatPlace kStatPlaces[] = {{601, kStatColumnDx, 204}, {602, kStatColumnDx, 174}, {603, kStatColumnDx, 144},
                                     {604, kStatColumnDx, 116}, {605, kStatColumnDx, 88},  {606, kStatColumnDx, 58}};

int nameTag(const tvo::records::TopList& list, int rank) { return list.nameTagBase + rank; }
int valueTag(const tvo::records::TopList& list, int rank) { return list.nameTagBase + tvo::records::kRanks + rank; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

void iphoneMainMenu::buildRecordsScreen() {
    const float W = m_winSize.width, H = m_winSize.height;

    Sprite* bar = Sprite::create("records-kvt-_0001_TopBar-Records.png");
    const Size barSize = bar->getContentSize();
    bar->setPosition(W * 2 / 3 + 5, H - barSize.height / 2);
    m_records.screen->addChild(bar, 1);
    MenuItem* back = MenuItemSprite::create(Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)),
                                            Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)), nullptr,
                                            [this](Ref* s) { actionBackWithoutLoading(s); });
    back->setPosition(bar->getPositionX() - barSize.width / 2 + back->getContentSize().width / 2, bar->getPositionY());
    back->setName("recordsBack");

    Sprite* bottomBar = Sprite::create("KVT_0007_BottomBar@2x.png");
    bottomBar->setPosition(bar->getPositionX(), bottomBar->getContentSize().height / 2);
    m_records.screen->addChild(bottomBar, 1);

    // A tab's disabled image is its highlighted look: the tab of the view in sight is disabled.
    m_records.myRecordsTab = MenuItemImage::create("records-kvt-_0004_MyRecords-White.png",
                                                   "records-kvt-_0004_MyRecords-White.png",
                                                   "records-kvt-_0005_MyRecords-Green.png",
                                                   [this](Ref* s) { actionSHowRecords(s); });
    m_records.myRecordsTab->setPosition(W / 3 + 0.75f * m_records.myRecordsTab->getContentSize().width,
                                        bottomBar->getPositionY());
    m_records.myRecordsTab->setName("myRecordsTab");
    m_records.myRecordsTab->setEnabled(false);
    m_records.leaderboardsTab = MenuItemImage::create("records-kvt-_0003_Leaderboards-White.png",
                                                      "records-kvt-_0003_Leaderboards-White.png",
                                                      "records-kvt-_0002_Leaderboards-Green.png",
                                                      [this](Ref* s) { actionShowLb(s); });
    m_records.leaderboardsTab->setPosition(W - 0.75f * m_records.leaderboardsTab->getContentSize().width,
                                           bottomBar->getPositionY());
    m_records.leaderboardsTab->setName("leaderboardsTab");
    Menu* menu = Menu::create({back, m_records.myRecordsTab, m_records.leaderboardsTab});
    menu->setPosition(0, 0);
    m_records.screen->addChild(menu, 1);

    Sprite* picture = Sprite::create("records-kvt-_0000_MyRecords-List.png");
    picture->setPosition(bar->getPositionX(), H / 2);
    picture->setName("myRecordsPicture");
    m_records.screen->addChild(picture, 0, kPictureTag);

    LabelTTF* name = LabelTTF::create(" ", kFont, kNameFontSize, kNameBox, TextAlignment::Center);
    name->setColor(Color3B::BLACK);
    name->setPosition(picture->getPositionX(), bar->getPositionY() - 50);
    m_records.screen->addChild(name, 1, tvo::records::kNameTag);
    const tvo::records::OwnRecords own;  // all zero: the texts are set when the screen is shown
    for (const StatPlace& place : kStatPlaces) {
        LabelTTF* stat = LabelTTF::create(own.labelText(place.tag), kFont, kStatFontSize);
        stat->setColor(kGreen);
        stat->setAnchorPoint(Vec2(0, 0.5f));
        stat->setPosition(W / 1.5f + place.dx, place.y);
        m_records.screen->addChild(stat, 0, place.tag);
    }

    // The top lists, in a scroll view over the whole screen; their rows are built for the ranks
    // cached now and again whenever an answer brings new ones.
    m_records.leaderboardContainer = Layer::create();
    m_records.leaderboardContainer->setName("leaderboardContainer");
    ScrollView* scroll = ScrollView::create(m_winSize, m_records.leaderboardContainer);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setName("leaderboardScroll");
    m_records.screen->addChild(scroll);
    buildTopListRows();
    setRecordsViewShown(true);
}

// The headers and a row for each cached rank. A rebuild keeps the place scrolled to, counted
// from the content's top (the content grows and shrinks at its bottom).
void iphoneMainMenu::buildTopListRows() {
    const float W = m_winSize.width;
    Layer* container = m_records.leaderboardContainer;
    auto* scroll = dynamic_cast<ScrollView*>(container->getParent());
    const bool rebuilt = container->getChildrenCount() > 0;
    const float fromTop = scroll->getContentOffset().y + scroll->getContentSize().height;
    container->removeAllChildren();

    const auto& lists = tvo::records::topLists();
    std::array<std::array<bool, tvo::records::kRanks>, 3> present{};
    for (size_t l = 0; l < lists.size(); ++l)
        for (int r = 1; r <= tvo::records::kRanks; ++r)
            present[l][size_t(r - 1)] = tvo::records::isPresent(lists[l], r);
    const Node* picture = m_records.screen->getChildByTag(kPictureTag);
    const tvo::records::TopListLayout layout = tvo::records::layoutTopLists(m_winSize, picture->getPositionY(),
                                                                            present);
    container->setContentSize(layout.contentSize);
    scroll->setContentSize(layout.contentSize);
    scroll->setContentOffset(rebuilt ? Vec2(0, fromTop - layout.contentSize.height) : layout.startOffset);

    for (size_t l = 0; l < lists.size(); ++l) {
        Sprite* header = Sprite::create(kHeaderImages[l]);
        header->setPosition(picture->getPositionX(), layout.headerY[l]);
        container->addChild(header, 0, kFirstHeaderTag + int(l));
        for (int r = 1; r <= tvo::records::kRanks; ++r) {
            if (!present[l][size_t(r - 1)]) continue;
            const float y = layout.rowY[l][size_t(r - 1)];
            LabelTTF* rowName = LabelTTF::create(tvo::records::rowNameText(r, tvo::records::cachedName(lists[l], r)),
                                                 kFont, kRowFontSize);
            rowName->setAnchorPoint(Vec2(0, 0.5f));
            rowName->setPosition(W / 2.2f, y);
            container->addChild(rowName, 0, nameTag(lists[l], r));
            LabelTTF* rowValue = LabelTTF::create(
                tvo::records::rowValueText(lists[l], tvo::records::cachedValue(lists[l], r), !rebuilt), kFont,
                kRowFontSize);
            rowValue->setAnchorPoint(Vec2(0, 0.5f));
            rowValue->setColor(kGreen);
            rowValue->setPosition(rowName->getPositionX() + rowName->getContentSize().width + 5, y);
            container->addChild(rowValue, 0, valueTag(lists[l], r));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Showing the screen and its two views

void iphoneMainMenu::actionRecord(Ref*) {
    actionSHowRecords(nullptr);
    refreshRecordTexts();
    layerTransition(m_records.screen);
}

void iphoneMainMenu::refreshRecordTexts() {
    const tvo::records::OwnRecords own = tvo::records::OwnRecords::read();
    for (int tag = tvo::records::kFirstStatTag; tag <= tvo::records::kNameTag; ++tag)
        if (auto* label = dynamic_cast<LabelTTF*>(m_records.screen->getChildByTag(tag)))
            label->setString(own.labelText(tag));

    for (const tvo::records::TopList& list : tvo::records::topLists()) {
        for (int r = 1; r <= tvo::records::kRanks; ++r) {
            const double value = tvo::records::cachedValue(list, r);
            if (value == 0.0) continue;
            auto* rowName = dynamic_cast<LabelTTF*>(m_records.leaderboardContainer->getChildByTag(nameTag(list, r)));
            auto* rowValue = dynamic_cast<LabelTTF*>(m_records.leaderboardContainer->getChildByTag(valueTag(list, r)));
            if (!rowName || !rowValue) continue;  // the rank came after the hub was built
            rowName->setString(tvo::records::rowNameText(r, tvo::records::cachedName(list, r)));
            rowValue->setString(tvo::records::rowValueText(list, value));
            rowValue->setPositionX(rowName->getPositionX() + rowName->getContentSize().width + 5);
        }
    }
}

void iphoneMainMenu::actionSHowRecords(Ref*) {
    m_records.leaderboardsTab->setEnabled(true);
    m_records.myRecordsTab->setEnabled(false);
    setRecordsViewShown(true);
}

void iphoneMainMenu::actionShowLb(Ref*) {
    setTouchEnabled(true);
    m_records.leaderboardsTab->setEnabled(false);
    m_records.myRecordsTab->setEnabled(true);
    setRecordsViewShown(false);
}

void iphoneMainMenu::setRecordsViewShown(bool ownRecords) {
    m_records.leaderboardContainer->setVisible(!ownRecords);
    // The scroll view goes with its content, so it does not drag the hidden lists.
    if (Node* scroll = m_records.leaderboardContainer->getParent()) scroll->setVisible(!ownRecords);
    if (Node* picture = m_records.screen->getChildByTag(kPictureTag)) picture->setVisible(ownRecords);
    for (int tag = tvo::records::kFirstStatTag; tag <= tvo::records::kNameTag; ++tag)
        if (Node* label = m_records.screen->getChildByTag(tag)) label->setVisible(ownRecords);
}

// Touches reach the records screen only while its top lists are in view (the my-records tab is
// then enabled).
bool iphoneMainMenu::recordsTopListsInView() const {
    return m_records.myRecordsTab && m_records.myRecordsTab->isEnabled();
}

// ---------------------------------------------------------------------------------------------
// A tap on a listed name: the challenge question

void iphoneMainMenu::touchInRecordScreec(int phase, Touch* touch) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (phase == kTouchBegan) {
        m_records.touchStartY = point.y;
        return;
    }
    if (phase != kTouchEnded) return;  // the scroll view moves the lists by itself
    const float moved = point.y - m_records.touchStartY;
    if (moved >= kTapSlop || moved <= -kTapSlop) return;

    for (const tvo::records::TopList& list : tvo::records::topLists()) {
        for (int r = 1; r <= tvo::records::kRanks; ++r) {
            auto* rowName = dynamic_cast<LabelTTF*>(m_records.leaderboardContainer->getChildByTag(nameTag(list, r)));
            if (!rowName) continue;
            const Vec2 world = m_records.leaderboardContainer->convertToWorldSpace(rowName->getPosition());
            const Vec2 centre = m_records.screen->convertToNodeSpace(world);
            const Size size = rowName->getContentSize();
            if (!touchInRect(point, centre, Size(4 * size.width, size.height))) continue;

            const std::string opponent = tvo::records::nameFromRowText(rowName->getString());
            // The player's own row: there is nobody to challenge.
            if (isSignedIn() && opponent == UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, ""))
                return;
            UserDefault::getInstance()->setStringForKey(SettingsKeys::kOppName, opponent);
            if (std::string(list.name) != "best_match_avg") log("selected player name :%s", opponent.c_str());
            showYesNoDialog("Challenge " + opponent + " to a Match?", "Challenge", 2);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Posting and fetching

void iphoneMainMenu::submitScore(const std::string& listName, float value) {
    const std::string user = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "Player");
    initCloud();
    tvo::cloud::ScoreBoardService::getInstance()->SaveUserScore(
        listName, user, double(value), this, [this](const tvo::cloud::CloudResponse& r) { onScoreSubmitCompleted(r); });
}

void iphoneMainMenu::retrieveScore(const std::string& listName) {
    initCloud();
    tvo::cloud::ScoreBoardService::getInstance()->GetTopRankings(
        listName, this, [this](const tvo::cloud::CloudResponse& r) { onScoreRetrieveCompleted(r); });
}

void iphoneMainMenu::onScoreSubmitCompleted(const tvo::cloud::CloudResponse& response) {
    std::printf("\ncode=%d", int(response.statusCode));
    std::printf("\nResponse Body=%s", response.body.c_str());
    std::fflush(stdout);
}

// An answer that changed the cache shows at once: the rows are built again for the ranks it holds.
void iphoneMainMenu::onScoreRetrieveCompleted(const tvo::cloud::CloudResponse& response) {
    if (tvo::records::cacheTopListAnswer(response) && m_records.leaderboardContainer) buildTopListRows();
}
