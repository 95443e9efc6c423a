// Screen 2, the match list: the player's matches from the cloud, sorted into your turn, their
// turn and completed, under three section bars in a scrolled column. A pull-down reloads the
// list, a tap opens a match; the promotion tile (MainMenuPromotion.cpp) takes its touches first.

#include <cJSON.h>

#include <algorithm>
#include <cstdio>

#include "cloud/CloudResponse.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/MatchAvatarBadge.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
constexpr float kRowPitch = 62.0f;  // the list's unit of height
constexpr float kExtraPerMatch = 62.0f;
constexpr float kExtraBase = 149.0f;
constexpr float kPullDownReload = 25.0f;
constexpr float kBadgeInset = 40.0f;  // a row's picture circle, from the row's left end
const char* const kRowFont = "fonts/Akzidenz Grotesk Light.ttf";

// A sprite added to the list content at (x, y); y is measured on the screen, before the shift.
Sprite* addListImage(Layer* content, const char* file, float x, float y, float shift) {
    Sprite* image = Sprite::create(file);
    image->setPosition(x, y + shift);
    content->addChild(image);
    return image;
}

float heightOf(const Sprite* s) { return s->getContentSize().height; }
}  // namespace

void iphoneMainMenu::buildMatchListScreen() {
    m_matchList.content = Layer::create();
    m_matchList.content->setContentSize(m_winSize);
    m_matchList.content->setName("matchListContent");
    // The hub's own tap detection drags the content, so the scroll view only clips.
    ScrollView* scroll = ScrollView::create(m_winSize, m_matchList.content);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setTouchEnabled(false);
    m_matchList.screen->addChild(scroll);
}

void iphoneMainMenu::loadGames() {
    // A round on its way (or still waiting from an earlier try) reaches the service first; the
    // list then shows the match as the round left it.
    if (!m_summary.submitting) submitScore();
    if (m_summary.submitting) {
        m_matchList.current = true;
        m_summary.listWanted = true;
        showLoading();
        return;
    }
    requestMatchList();
}

void iphoneMainMenu::requestMatchList() {
    m_matchList.current = true;
    showLoading();
    m_matchList.myTurn.clear();
    m_matchList.theirTurn.clear();
    m_matchList.completed.clear();
    m_matchList.createdHere.clear();
    m_matchList.rows.clear();
    MatchCloud::findAll(this, [this](const tvo::cloud::CloudResponse& r) { onLoadGameRequestCompleted(r); });
    // The records screen's three top lists come with every load of the match list, after it: the
    // requests go out one at a time, and the list is what the player waits for.
    for (const char* list : {"best_match_avg", "fastest_pitstop", "matches_won"}) retrieveScore(list);
}

void iphoneMainMenu::onLoadGameRequestCompleted(const tvo::cloud::CloudResponse& response) {
    // A hub that was replaced while its list was on the way leaves the answer, and a notification
    // waiting for a list, to the hub that replaces it (which may not be on screen yet).
    if (!isLatestHub()) return;
    hideLoading();
    if (m_matchList.content) m_matchList.content->removeAllChildren();
    m_matchList.rows.clear();
    setTouchEnabled(true);

    UserDefault* settings = UserDefault::getInstance();
    if (response.statusCode == 404) {
        MainMenuServices::showMessage("Create a New Game", "You have No Games");
        layerTransition(m_newMatch.screen);
    } else if (response.statusCode == 200) {
        const std::string me = MatchCloud::signedInName();
        m_matchList.myTurn.clear();
        m_matchList.theirTurn.clear();
        m_matchList.completed.clear();
        m_matchList.createdHere.clear();
        for (const tvo::cloud::StoredDocument& stored : response.documents) {
            cJSON* doc = MatchDocument::parse(stored.jsonDoc);
            if (!doc) {
                log("MATCH: skipped a stored document that is not a JSON object");
                continue;
            }
            GameProperties match;
            MatchStanding standing = MatchStanding::TheirTurn;
            if (MatchDocument::toGameProperties(doc, me, match, &standing)) {
                if (MatchDocument::readString(doc, "game_user") == me) m_matchList.createdHere.push_back(match.gameId);
                if (standing == MatchStanding::MyTurn)
                    m_matchList.myTurn.push_back(std::move(match));
                else if (standing == MatchStanding::TheirTurn)
                    m_matchList.theirTurn.push_back(std::move(match));
                else
                    m_matchList.completed.push_back(std::move(match));
            } else {
                log("MATCH: skipped a stored document that is not a match");
            }
            cJSON_Delete(doc);
        }
        buildMatchRows();
        countListedResults();
        if (!m_matchList.completed.empty()) {
            const long won = std::count_if(m_matchList.completed.begin(), m_matchList.completed.end(),
                                           [](const GameProperties& m) { return m.resultText == "You Won"; });
            settings->setIntegerForKey(SettingsKeys::kMatchesWon, int(won));
        }
        const size_t total = m_matchList.myTurn.size() + m_matchList.theirTurn.size() + m_matchList.completed.size();
        settings->setIntegerForKey(SettingsKeys::kAllMatches, int(total));
        if (total > 0) {
            layerTransition(m_matchList.screen);
            m_matchList.scrollY = m_matchList.content->getPositionY();
        } else {
            layerTransition(m_newMatch.screen);
        }
    } else {
        MainMenuServices::showMessage("Load Game Failed! Check your Internet connection and try again.",
                                      "Network Error");
        layerTransition(m_noConnectionScreen);
    }
    if (settings->getBoolForKey(SettingsKeys::kFromPushNotification, false)) openNotifiedMatch();
}

namespace {
// The hub made last: the one on screen, or the one about to replace it.
const iphoneMainMenu* g_latestHub = nullptr;
}  // namespace

void iphoneMainMenu::becomeLatestHub() { g_latestHub = this; }

void iphoneMainMenu::forgetLatestHub() {
    if (g_latestHub == this) g_latestHub = nullptr;
}

bool iphoneMainMenu::isLatestHub() const { return g_latestHub == this; }

void iphoneMainMenu::openNotifiedMatch() {
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(SettingsKeys::kFromPushNotification, false);
    const std::string id = settings->getStringForKey(SettingsKeys::kPushGameId, SettingsKeys::kPushGameIdDefault);
    for (size_t i = 0; i < m_matchList.myTurn.size(); ++i) {
        if (m_matchList.myTurn[i].gameId == id) {
            loadMyTurnMatch(int(i));
            break;
        }
    }
    for (size_t i = 0; i < m_matchList.completed.size(); ++i) {
        if (m_matchList.completed[i].gameId == id) {
            loadFinishedMatch(int(i));
            break;
        }
    }
}

void iphoneMainMenu::buildMatchRows() {
    if (!m_matchList.content) return;
    const float w = m_winSize.width, h = m_winSize.height;
    const size_t total = m_matchList.myTurn.size() + m_matchList.theirTurn.size() + m_matchList.completed.size();
    const float extra = std::max(0.0f, kExtraPerMatch * float(total) - kExtraBase);
    auto* scroll = dynamic_cast<ScrollView*>(m_matchList.content->getParent());
    if (scroll) scroll->setContentSize(Size(w, h + extra));
    m_matchList.content->setContentSize(Size(w, h + extra));
    // Scrolled to the top of the content.
    m_matchList.content->setPosition(0, -extra);

    const float x = w * 2 / 3 + 5;
    auto keep = [this](Node* n) { m_matchList.rows.push_back(n); };
    Sprite* start = addListImage(m_matchList.content, "Start-New-Match@2x.png", x, 0, extra);
    start->setPositionY(h - heightOf(start) / 2 + extra);
    start->setName("startNewMatch");
    keep(start);
    const float startBottom = h - heightOf(start);

    // One section: its bar at barCentre (screen y), the rows under it, the hidden bottom bar under
    // the last row. Returns the bottom bar.
    auto section = [&](const char* barFile, float barCentre, const char* rowFile,
                       const std::vector<GameProperties>& matches, const char* rowName) {
        Sprite* bar = addListImage(m_matchList.content, barFile, x, barCentre, extra);
        float y = barCentre - heightOf(bar) / 2;
        for (size_t i = 0; i < matches.size(); ++i) {
            Sprite* row = Sprite::create(rowFile);
            const float rowHeight = heightOf(row);
            row->setPosition(x - 4, y - rowHeight / 2 + extra);
            row->setName(std::string(rowName) + std::to_string(i));
            m_matchList.content->addChild(row);
            y -= rowHeight;
            const GameProperties& m = matches[i];
            const Vec2 centre = row->getPosition();
            LabelTTF* name = LabelTTF::create(m.oppName, kRowFont, 20, Size(250, 0), TextAlignment::Center);
            name->setColor(Color3B{0, 0, 0});
            name->setPosition(centre + Vec2(0, 10));
            m_matchList.content->addChild(name, 1);
            const std::string status = m.resultText.empty() ? "Round " + m.turnCount + "/3" : m.resultText;
            LabelTTF* round = LabelTTF::create(status, kRowFont, 16, Size(250, 0), TextAlignment::Center);
            round->setColor(Color3B{0, 0, 0});
            round->setPosition(centre + Vec2(0, 10 - 25));
            m_matchList.content->addChild(round, 1);
            // The other player's badge in the row's picture circle, near its left end.
            const Vec2 badge = centre + Vec2(-row->getContentSize().width / 2 + kBadgeInset, 0);
            Sprite* disc = MatchAvatarBadge::createDisc();
            disc->setPosition(badge);
            m_matchList.content->addChild(disc, 1);
            LabelTTF* initial = LabelTTF::create("", kRowFont, 20);
            initial->setPosition(badge);
            m_matchList.content->addChild(initial, 1);
            MatchAvatarBadge::show(disc, initial, m.oppName);
            keep(row);
        }
        Sprite* bottom = addListImage(m_matchList.content, "M_0005_GameBoard-BarBottom@2x.png", x, 0, extra);
        bottom->setPositionY(y - heightOf(bottom) / 2 + extra);
        bottom->setVisible(false);
        return bottom;
    };

    const bool haveMine = !m_matchList.myTurn.empty(), haveTheirs = !m_matchList.theirTurn.empty();
    auto underStart = [&](const char* barFile) {
        Sprite* probe = Sprite::create(barFile);
        return startBottom - heightOf(probe) / 2;
    };
    if (haveMine) {
        Sprite* bottom = section("M_0016_YourTurn-BarTop@2x.png", underStart("M_0016_YourTurn-BarTop@2x.png"),
                                 "KVT_0012_YourTurn-BG@2x.png", m_matchList.myTurn, "myTurnRow");
        keep(bottom);
    }
    if (haveTheirs) {
        const float y = m_matchList.rows.size() == 1 ? underStart("M_0015_TheirTurn-BarTop@2x.png")
                                                     : h - kRowPitch * float(m_matchList.rows.size()) + 22;
        section("M_0015_TheirTurn-BarTop@2x.png", y, "KVT_0010_Their-Turn-BG@2x.png", m_matchList.theirTurn,
                "theirTurnRow");
    }
    if (!m_matchList.completed.empty()) {
        float y;
        if (m_matchList.rows.size() == 1) {
            y = underStart("M_0014_Completed-BarTop@2x.png");
        } else {
            y = h - kRowPitch * float(m_matchList.rows.size()) - 10;
            if (haveMine && !haveTheirs) y += 36;
            if (!haveMine) y -= 24;
        }
        section("M_0014_Completed-BarTop@2x.png", y, "KVT_0010_Their-Turn-BG@2x.png", m_matchList.completed,
                "completedRow");
    }
}

void iphoneMainMenu::touchInMyGamesScreen(int phase, Touch* touch) {
    // The content follows the finger point for point, past its ends too, so a pull-down is measured
    // as far as the finger went; it springs back inside its scroll view when the finger lifts.
    const Vec2 before = m_lastTouchPoint;
    const bool tap = trackTap(phase, touch, nullptr);
    if (phase == kTouchMoved && m_matchList.content)
        m_matchList.content->setPositionY(m_matchList.content->getPositionY() + m_lastTouchPoint.y - before.y);
    auto* scroll = m_matchList.content ? dynamic_cast<ScrollView*>(m_matchList.content->getParent()) : nullptr;
    if (phase == kTouchCancelled && scroll) scroll->relax();
    if (phase != kTouchEnded) return;
    ZUV_SharedClass::sharedInstance()->matchDetailScores.clear();
    // The promotion tile takes the touch before anything else, tap or drag.
    if (promoTileTapped(m_matchList.screen->convertToNodeSpace(touch->getLocation()))) return;
    if (!m_matchList.content) return;
    if (m_matchList.content->getPositionY() < m_matchList.scrollY - kPullDownReload) {
        loadGames();
        return;
    }
    if (scroll) scroll->relax();
    if (!tap) return;

    RefPtr<iphoneMainMenu> self(this);
    const std::vector<RefPtr<Node>> rows = m_matchList.rows;
    const int mine = int(m_matchList.myTurn.size()), theirs = int(m_matchList.theirTurn.size());
    for (size_t g = 0; g < rows.size(); ++g) {
        const Vec2 world = m_matchList.content->convertToWorldSpace(rows[g]->getPosition());
        const Vec2 centre = convertToNodeSpace(world);
        if (!touchInRect(m_lastTouchPoint, centre, rows[g]->getContentSize())) continue;
        if (g == 0) {
            actionNewGame(nullptr);
            return;
        }
        int i = int(g) - 1;
        if (i < mine) {
            loadMyTurnMatch(i);
            return;
        }
        if (mine > 0) {
            if (i == mine) return;  // the hidden bottom bar
            i -= mine + 1;
        }
        if (i < theirs)
            loadOppTurnMatch(i);
        else
            loadFinishedMatch(i - theirs);
        return;
    }
}
