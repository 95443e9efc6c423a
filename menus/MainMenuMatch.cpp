// Screen 3, the match screen: the header, both players, the round table with its trouble maker
// markers, Play, Resign and Rematch. Opening a match from the list fills it and writes the match
// into the settings the pit stop and the round summary read; after a round the hub fills it from
// those settings instead.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "cloud/CloudResponse.h"
#include "cloud/ProofService.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/Utf8.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphoneProofStore.h"
#include "menus/MainMenuServices.h"
#include "menus/MatchAvatarBadge.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTimeText.h"
#include "online/PendingRound.h"
#include "online/PlayedRound.h"
#include "proof/ProofCodec.h"
#include "state/GameDetailScores.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
const char* const kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
const char* const kDigitsFont = "fonts/digital-7.ttf";
constexpr int kOwnRowTag = 101;
constexpr int kOppRowTag = 201;
constexpr int kZoneTag = 301;
// The least distance between the centre of a time and its marker; placeTroubleMarker goes further
// out when the time is wide.
constexpr float kMarkerOffset = 70;
const Color3B kOwnColour{212, 17, 20};
const Color3B kOppColour{28, 169, 212};

// Lists from the service may be shorter than the table. A missing entry reads as "0", which counts
// below as a round not played, so callers may index past the end.
std::string entry(const std::vector<std::string>& list, size_t i) { return i < list.size() ? list[i] : "0"; }

// A round nobody has played yet shows a dash, not a time of 0.000.
const char* const kNotPlayed = "-";
std::string roundText(float value) { return value > 0 ? matchTimeText(value) : kNotPlayed; }

// Rounds count from 1 here. Round 0, a trouble maker with no round set, turns into a huge index
// after the subtraction, so entry answers "0" and the result is false.
bool playedRound(const std::vector<std::string>& scores, int round) {
    return std::atof(entry(scores, size_t(round - 1)).c_str()) > 0;
}

std::string key(const char* format, int n) { return SettingsKeys::settingsKey(format, n); }

// The round number of a match, kept to 1..3 whatever the service sent.
int roundOf(const std::string& turnCount) {
    // Text that is empty or not a number gives 0 from atoi and so round 1, while "7" gives 3.
    // Callers subtract 1 and index three-entry lists with the result, so the limits must hold.
    const int tc = std::atoi(turnCount.c_str());
    return tc < 1 ? 1 : (tc > 3 ? 3 : tc);
}

// ---- watching a played round (its proof replayed by the pit stop) ----
constexpr int kWatchTag = 401;  // + 10 for the other player's, + round - 1

// Both sources of a proof, the device and the service, end here. The scene is replaced only after
// the whole text has decoded; otherwise the player stays on the match screen and gets a message.
void startWatching(const std::string& proofText) {
    proof::Proof played;
    std::string error;
    if (!proof::decodeText(proofText, played, error)) {
        log("MATCH: the round's proof does not read: %s", error.c_str());
        MainMenuServices::showMessage("This round's replay cannot be read.", "Replay");
        return;
    }
    Director::getInstance()->replaceScene(iphoneInGame::replayScene(played, true));
}

// One's own round comes from the proofs kept on this device, the other player's (or one's own
// played elsewhere) from the service.
void watchRound(Node* screen, bool own, int round) {
    // The match comes from the shared state at the moment of the tap, not from when the button was
    // built, so one set of buttons serves whichever match is open. Before a match has been opened
    // there is nothing to watch.
    const auto& match = ZUV_SharedClass::sharedInstance()->currentMatch;
    if (!match) return;
    if (own) {
        const std::string kept = iphoneProofStore::load(match->gameId, round);
        if (!kept.empty()) return startWatching(kept);
    }
    // The service is asked by game, player and round, so one's own round goes under the signed-in
    // name and the other player's under the name stored in the match.
    const std::string player = own ? UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "")
                                   : match->oppName;
    tvo::cloud::ProofService::getInstance()->GetRoundProof(
        MatchDocument::kDatabase, match->gameId, player, round, screen, [](const tvo::cloud::CloudResponse& r) {
            // An empty text covers an answer without a proof, and the player is told so instead of
            // the decoder being given nothing to read.
            const std::string text = tvo::cloud::ProofService::proofOf(r);
            if (text.empty()) {
                MainMenuServices::showMessage("No replay of this round is kept.", "Replay");
                return;
            }
            startWatching(text);
        });
}

// A small WATCH button under each round's time of either player; shown once the round is played.
void addWatchButtons(Layer* content, const Vec2& ownTime, const Vec2& oppTime) {
    // Six items in one menu, tagged 401..403 for the own rounds and 411..413 for the opponent's.
    // They start hidden, and showWatchButtons reveals them through the same tags.
    std::vector<MenuItem*> items;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 3; ++i) {
            LabelTTF* text = LabelTTF::create("WATCH", kNameFont, 8);
            text->setColor(side == 0 ? kOwnColour : kOppColour);
            const bool own = side == 0;
            const int round = i + 1;
            MenuItemLabel* item = MenuItemLabel::create(text, [content, own, round](Ref*) {
                watchRound(content, own, round);
            });
            // Centred under the round's time, in the gap before the next row: clear of the widest
            // time and of the trouble maker markers beside the times.
            const Vec2 at = (own ? ownTime : oppTime) + Vec2(0, -39 - 43 * float(i) - 21);
            // The two points passed in are the centres of the name labels, and the time rows are
            // laid out from the same height. Round 2 has its time 39 + 43 = 82 below the name and
            // its button at 103, with the next time at 125. A change to the row spacing in
            // buildMatchScreen has to be made here too.
            item->setPosition(at);
            item->setTag(kWatchTag + side * 10 + i);
            item->setName(std::string(own ? "watchOwn" : "watchOpp") + std::to_string(round));
            item->setVisible(false);
            items.push_back(item);
        }
    }
    Menu* menu = Menu::createWithArray(items);
    // With the menu at the origin the item positions count in the content layer's coordinates, the
    // ones the time labels use.
    menu->setPosition(0, 0);
    // Tag 400 lies outside the row and zone ranges, so looking up the menu among the content's
    // children cannot hit a label or a zone.
    menu->setTag(kWatchTag - 1);
    content->addChild(menu, 4);
}

// Called by openMatchCommon for each match it opens. It sets every button either way, so a button
// shown for the last match goes away when the new match has no time for that round. The bare score
// decides, without the loose-nut penalty.
void showWatchButtons(Layer* content, const GameProperties& match) {
    Node* menu = content ? content->getChildByTag(kWatchTag - 1) : nullptr;
    if (!menu) return;
    for (int i = 0; i < 3; ++i) {
        const bool played[2] = {std::atof(entry(match.myScores, size_t(i)).c_str()) > 0,
                                std::atof(entry(match.oppScores, size_t(i)).c_str()) > 0};
        for (int side = 0; side < 2; ++side)
            if (Node* item = menu->getChildByTag(kWatchTag + side * 10 + i)) item->setVisible(played[side]);
    }
}
}  // namespace

// The pieces are built once and then reused: opening a match only changes texts, positions and
// visibility, apart from the header sprite, which updateHeader swaps. What belongs to the table
// goes into the content layer, while the bars, the header and the buttons go directly on the
// screen, outside the scroll view.
void iphoneMainMenu::buildMatchScreen() {
    const float w = m_winSize.width;
    m_match.content = Layer::create();
    m_match.content->setContentSize(m_winSize);
    ScrollView* scroll = ScrollView::create(m_winSize, m_match.content);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setTouchEnabled(false);
    m_match.screen->addChild(scroll);

    Sprite* bar = addTopBarWithBack(m_match.screen, "KVT_0012_TopBar@2x.png", false);
    const Size barSize = bar->getContentSize();
    m_match.header = Sprite::create("KVT_0011_Wait-for-Your-Turn@2x.png");
    m_match.header->setPosition(bar->getPosition());
    m_match.screen->addChild(m_match.header, 1);

    // The two player blocks: their pictures are hidden, they place the names and the table.
    Sprite* ownBlock = Sprite::create("KVT_0003_PlayerBG@2x.png");
    const Size block = ownBlock->getContentSize();
    const float barBottom = bar->getPositionY() - barSize.height / 2;
    // The two blocks lie side by side, the own one ending at the bar's middle and the other
    // starting 10 points further on. Each reaches 75 points above the bar's lower edge: with that
    // edge at 860 and a block 200 high, the centre is 860 - 100 + 75 = 835.
    const Vec2 ownCentre(bar->getPositionX() - block.width / 2, barBottom - block.height / 2 + 75);
    const Vec2 oppCentre = ownCentre + Vec2(block.width + 10, 0);
    ownBlock->setPosition(ownCentre);
    ownBlock->setVisible(false);
    m_match.content->addChild(ownBlock);
    Sprite* oppBlock = Sprite::create("KVT_0002_OpponentBG@2x.png");
    oppBlock->setPosition(oppCentre);
    oppBlock->setVisible(false);
    m_match.content->addChild(oppBlock);

    Sprite* table = Sprite::create("_0004_MainSummary@2x.png");
    table->setPosition(bar->getPositionX(), ownCentre.y - block.height / 2 - table->getContentSize().height / 2);
    m_match.content->addChild(table);

    // Labels go in at depth 2, above the table at 0 and the avatar discs at 1. The label is
    // returned so that a caller can keep it or give it a row tag.
    auto label = [this](const std::string& text, const char* font, float size, const Color3B& colour, Vec2 at) {
        LabelTTF* l = LabelTTF::create(text, font, size);
        l->setColor(colour);
        l->setPosition(at);
        m_match.content->addChild(l, 2);
        return l;
    };
    const Vec2 ownName = ownCentre + Vec2(20, -62);
    const Vec2 oppName = oppCentre + Vec2(-20, -62);
    // These texts and the horizontal places of the initials are only a start. showMatchPlayerNames
    // puts in the real names and moves each initial and disc sideways to fit; the heights set here
    // stay.
    m_match.ownNameLabel = label("YOU", kNameFont, 16, kOwnColour, ownName);
    m_match.ownInitialLabel = label("Y", kNameFont, 25, Color3B::BLACK, ownName + Vec2(-48, 0));
    m_match.oppNameLabel = label("OPP", kNameFont, 16, kOppColour, oppName);
    m_match.oppInitialLabel = label("O", kNameFont, 25, Color3B::BLACK, oppCentre + Vec2(42, -62));
    // Each initial sits on its player's disc.
    m_match.ownInitialLabel->setScale(0.8f);
    m_match.oppInitialLabel->setScale(0.8f);
    m_match.ownAvatar = MatchAvatarBadge::createDisc();
    m_match.oppAvatar = MatchAvatarBadge::createDisc();
    // The letter's glyph sits a little below its label's centre.
    m_match.ownAvatar->setPosition(m_match.ownInitialLabel->getPosition() + Vec2(0, -2));
    m_match.oppAvatar->setPosition(m_match.oppInitialLabel->getPosition() + Vec2(0, -2));
    m_match.ownAvatar->setName("matchOwnAvatar");
    m_match.oppAvatar->setName("matchOppAvatar");
    m_match.content->addChild(m_match.ownAvatar, 1);
    m_match.content->addChild(m_match.oppAvatar, 1);
    m_match.ownNameLabel->setName("matchOwnName");
    m_match.oppNameLabel->setName("matchOppName");
    // Rows sit 39, 82, 125 and 168 points below the names, the last being the average in white.
    // Both columns take their height from ownName, which is level with oppName.
    for (int i = 0; i < 4; ++i) {
        const float y = ownName.y - 39 - 43 * i;
        const Color3B colour = i == 3 ? Color3B::WHITE : Color3B::BLACK;
        label("0.000", kDigitsFont, 30, colour, Vec2(ownName.x, y))->setTag(kOwnRowTag + i);
        label("0.000", kDigitsFont, 30, colour, Vec2(oppName.x, y))->setTag(kOppRowTag + i);
        // An empty node that only marks where a tap counts: as wide as the top bar and 30 high,
        // which leaves 13 points between neighbouring rows. touchInMatchScreen finds it by its
        // tag.
        Node* zone = Node::create();
        zone->setContentSize(Size(barSize.width, 30));
        // Centred on its row like the labels: the hit test and a node's bounds agree.
        zone->setAnchorPoint(Vec2(0.5f, 0.5f));
        zone->setPosition(bar->getPositionX(), y);
        zone->setName("roundZone" + std::to_string(i));
        m_match.content->addChild(zone, 0, kZoneTag + i);
    }

    // One marker for each player is enough, as a match holds one trouble maker for each. Both wait
    // hidden at depth 3, above the times, until placeTroubleMarker gives them a row.
    m_match.ownTroubleMarker = Sprite::create("trouble-maker-match-summary@2x.png");
    m_match.oppTroubleMarker = Sprite::create("trouble-maker-match-summary@2x.png");
    for (Sprite* marker : {m_match.ownTroubleMarker, m_match.oppTroubleMarker}) {
        marker->setVisible(false);
        m_match.content->addChild(marker, 3);
    }
    m_match.ownTroubleMarker->setName("ownTroubleMarker");
    m_match.oppTroubleMarker->setName("oppTroubleMarker");

    Sprite* bottom = Sprite::create("KVT_0007_BottomBar@2x.png");
    const Size bottomSize = bottom->getContentSize();
    bottom->setPosition(w - bottomSize.width / 2, bottomSize.height / 2);
    m_match.screen->addChild(bottom, 1);
    const float left = bottom->getPositionX() - bottomSize.width / 2;
    const float right = bottom->getPositionX() + bottomSize.width / 2;
    // Resign stands at the left end of the bottom bar, Play at the right end and Rematch just left
    // of Play. All three exist from the start, and setMatchButtons picks the ones that fit the
    // match.
    m_match.resignButton = MenuItemImage::create("_0002_Resign-Button@2x.png", "_0002_Resign-Button@2x.png",
                                                 [this](Ref* s) { actionResign(s); });
    m_match.resignButton->setPosition(left + 10 + m_match.resignButton->getContentSize().width / 2,
                                      bottom->getPositionY());
    m_match.resignButton->setName("resignButton");
    m_match.playButton = MenuItemImage::create("_0005_Play-Button@2x.png", "_0005_Play-Button@2x.png",
                                               [this](Ref* s) { actionPlay(s); });
    const float playWidth = m_match.playButton->getContentSize().width;
    m_match.playButton->setPosition(right - playWidth / 2, bottom->getPositionY());
    m_match.playButton->setName("playButton");
    m_match.rematchButton = MenuItemImage::create("_0003_RematchButton@2x.png", "_0003_RematchButton@2x.png",
                                                  [this](Ref* s) { actionRematch(s); });
    m_match.rematchButton->setPosition(right - playWidth - m_match.rematchButton->getContentSize().width / 2,
                                       bottom->getPositionY());
    m_match.rematchButton->setName("rematchButton");
    m_match.screen->addChild(Menu::create({m_match.resignButton, m_match.playButton, m_match.rematchButton}), 2);
    addWatchButtons(m_match.content, ownName, oppName);
    // This has to come last: it writes into the labels without testing the name labels for null,
    // and it uses the markers and buttons made above.
    prefillMatchScreen();
}

// Enabled and visible change together, so a hidden button does not stay enabled. Each call states
// all three buttons, which makes the last call win.
void iphoneMainMenu::setMatchButtons(bool play, bool resign, bool rematch) {
    const std::pair<MenuItem*, bool> buttons[] = {{m_match.playButton, play},
                                                  {m_match.resignButton, resign},
                                                  {m_match.rematchButton, rematch}};
    for (const auto& [button, on] : buttons) {
        if (!button) continue;
        button->setEnabled(on);
        button->setVisible(on);
    }
}

void iphoneMainMenu::placeTroubleMarker(Sprite* marker, int round, bool own) {
    // Round 0 means that no round is set, and there is no row for it, so the marker stays as it
    // was.
    if (!marker || round < 1 || round > 3) return;
    auto* row = m_match.content->getChildByTag((own ? kOwnRowTag : kOppRowTag) + round - 1);
    if (!row) return;
    // Clear of the time however wide it is ("123.456", "2:03.456").
    const float clear = row->getContentSize().width / 2 + marker->getContentSize().width / 2 + 4;
    // Half the time's width, half the marker's width and 4 points between them. With a marker 40
    // wide, a time of 60 needs 54 and keeps the usual 70, while a time of 120 needs 84 and gets
    // it. The row's text must therefore be set before the marker is placed.
    const float offset = std::max(kMarkerOffset, clear);
    marker->setPosition(row->getPosition() + Vec2(own ? -offset : offset, 0));
    marker->setVisible(true);
}

// Both players' names and initials on the match screen, from the signed-in name and "opp_name".
void iphoneMainMenu::showMatchPlayerNames() {
    UserDefault* settings = UserDefault::getInstance();
    const std::string me = settings->getStringForKey(SettingsKeys::kUserName, "YOU");
    const std::string opp = settings->getStringForKey(SettingsKeys::kOppName, "OPP");
    m_match.ownNameLabel->setString(me);
    m_match.oppNameLabel->setString(opp);
    MatchAvatarBadge::show(m_match.ownAvatar, m_match.ownInitialLabel, me);
    MatchAvatarBadge::show(m_match.oppAvatar, m_match.oppInitialLabel, opp);
    // Each badge sits just outside its name, however long the name is.
    const float gap = (m_match.ownAvatar ? m_match.ownAvatar->getContentSize().width / 2 : 0) + 6;
    // The gap is half a disc plus 6 points. A name centred at 100 and 60 wide, with a disc 24
    // wide, puts the own badge at 100 - 30 - 18 = 52; the opponent's badge goes the same distance
    // out on the right. The widths are those of the new names, so the texts are set first.
    const float ownX = m_match.ownNameLabel->getPositionX() - m_match.ownNameLabel->getContentSize().width / 2 - gap;
    const float oppX = m_match.oppNameLabel->getPositionX() + m_match.oppNameLabel->getContentSize().width / 2 + gap;
    for (auto [disc, initial, x] : {std::tuple{m_match.ownAvatar, m_match.ownInitialLabel, ownX},
                                    std::tuple{m_match.oppAvatar, m_match.oppInitialLabel, oppX}}) {
        initial->setPositionX(x);
        if (disc) disc->setPositionX(x);
    }
}

// Fills the screen from the settings alone, except for the trouble makers, which come from the
// shared current match. The content layer is tested because nothing can be filled before
// buildMatchScreen has made it.
void iphoneMainMenu::prefillMatchScreen() {
    if (!m_match.content) return;
    UserDefault* settings = UserDefault::getInstance();
    float sums[2] = {0, 0};
    int played[2] = {0, 0};
    const char* scoreFormats[2] = {SettingsKeys::kUserScoreFmt, SettingsKeys::kOppScoreFmt};
    const char* nutFormats[2] = {SettingsKeys::kUserLooseNutsFmt, SettingsKeys::kOppLooseNutsFmt};
    const int rowTags[2] = {kOwnRowTag, kOppRowTag};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 3; ++i) {
            // Each loose nut costs half a second: a stored 12.0 with 2 nuts shows as 13.0.
            // openMatchCommon applies the same sum to the match's lists, so both ways of filling
            // the table must change together.
            const float value = settings->getFloatForKey(key(scoreFormats[side], i + 1).c_str(), 0.0f) +
                                0.5f * float(settings->getIntegerForKey(key(nutFormats[side], i + 1).c_str(), 0));
            if (auto* l = dynamic_cast<LabelTTF*>(m_match.content->getChildByTag(rowTags[side] + i)))
                l->setString(roundText(value));
            // A round at zero has not been played and must not pull the average down.
            if (value != 0.0f) {
                sums[side] += value;
                ++played[side];
            }
        }
        // Slot 4 holds the stored average and is shown only when no round has a time. Otherwise
        // the average is worked out anew with the nuts included: rounds of 13.0 and 14.0 and an
        // empty third give 27.0 / 2 = 13.5.
        float average = settings->getFloatForKey(key(scoreFormats[side], 4).c_str(), 0.0f);
        if (played[side] > 0) average = sums[side] / float(played[side]);
        if (auto* l = dynamic_cast<LabelTTF*>(m_match.content->getChildByTag(rowTags[side] + 3)))
            l->setString(roundText(average));
    }

    showMatchPlayerNames();

    hideTroubleMakerMarkers();
    if (const auto& match = ZUV_SharedClass::sharedInstance()->currentMatch) {
        const int tc = roundOf(
            settings->getStringForKey(SettingsKeys::kGameTurnCount, SettingsKeys::kGameTurnCountDefault));
        const bool ownPlayed = PlayedRound::fromSettings().played();
        const bool oppPlayed = settings->getFloatForKey(SettingsKeys::kOppTotalTime, 0.0f) > 0;
        // A marker gives away which round is affected, so it appears for a round already past, or
        // for the current one once that player has a time in it. With the turn count at 2, a
        // trouble maker in round 1 shows, one in round 2 waits for the player's time and one in
        // round 3 stays hidden.
        if (match->myTroubleMaker > 0 &&
            (match->myTroubleMakerRound < tc || (match->myTroubleMakerRound == tc && ownPlayed)))
            placeTroubleMarker(m_match.ownTroubleMarker, match->myTroubleMakerRound, true);
        if (match->oppTroubleMaker > 0 &&
            (match->oppTroubleMakerRound < tc || (match->oppTroubleMakerRound == tc && oppPlayed)))
            placeTroubleMarker(m_match.oppTroubleMarker, match->oppTroubleMakerRound, false);
    }
    // Play stays off here because the settings do not say whose turn it is. When the match is
    // opened or fetched, showMatchView sets the buttons from its standing.
    setMatchButtons(false, true, false);
}

// Steps shared by the three kinds of opening.
void iphoneMainMenu::openMatchCommon(const GameProperties& match) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    hideTroubleMakerMarkers();
    // A trouble maker armed for another match's round must not reach this one.
    shared->bBrakeDustActive = shared->bJackDropActive = shared->bTearOffActive = false;
    // The shared state gets a copy of its own, so the open match does not depend on the lists of
    // the match list screen. The watch buttons and prefillMatchScreen read this copy.
    shared->currentMatch = std::make_shared<GameProperties>(match);
    UserDefault* settings = UserDefault::getInstance();
    // Besides serving the pit stop, this id says which match is on screen: onChooserLookUp and
    // showMatchFromService compare a late answer with it and drop one for another match.
    settings->setStringForKey(SettingsKeys::kCurrGameId, match.gameId);
    settings->setStringForKey(SettingsKeys::kOppName, match.oppName);
    settings->setStringForKey(SettingsKeys::kGameTurnCount, match.turnCount);

    // Reads the opponent's name back from the settings, so it has to follow the writes above.
    showMatchPlayerNames();

    // Three round details give four rows. Index 3 is the average, which takes the service's value
    // as it is and has no nuts of its own; a round of "12.4" with 3 nuts shows 13.9.
    for (size_t i = 0; i <= match.myDetails.size() && i < 4; ++i) {
        const float ownNuts = i <= 2 ? float(std::atof(entry(match.myLooseNuts, i).c_str())) : 0.0f;
        const float oppNuts = i <= 2 ? float(std::atof(entry(match.oppLooseNuts, i).c_str())) : 0.0f;
        const float own = float(std::atof(entry(match.myScores, i).c_str())) + 0.5f * ownNuts;
        const float other = float(std::atof(entry(match.oppScores, i).c_str())) + 0.5f * oppNuts;
        if (auto* l = dynamic_cast<LabelTTF*>(m_match.content->getChildByTag(kOwnRowTag + int(i))))
            l->setString(roundText(own));
        if (auto* l = dynamic_cast<LabelTTF*>(m_match.content->getChildByTag(kOppRowTag + int(i))))
            l->setString(roundText(other));
    }
    showWatchButtons(m_match.content, match);
    // Always rebuilt to exactly three entries, with "0" for whatever the match lacks.
    // prepareMyTurn indexes this list by round without testing its size.
    shared->matchDetailScores.clear();
    for (size_t i = 0; i < 3; ++i) {
        shared->matchDetailScores.push_back(std::make_shared<GameDetailScores>(
            GameDetailScores::fromRound(entry(match.myDetails, i), entry(match.myScores, i), entry(match.oppDetails, i),
                                        entry(match.oppScores, i))));
    }
}

// The match as `standing` shows it: rows, markers, buttons and header. Markers show once the
// player who meets the trouble maker has played its round.
void iphoneMainMenu::showMatchView(const GameProperties& match, MatchStanding standing) {
    // Goes first, because it hides the markers of the last match and sets the row texts whose
    // widths place the new ones.
    openMatchCommon(match);
    const int tc = roundOf(match.turnCount);
    const int own = match.myTroubleMakerRound, other = match.oppTroubleMakerRound;
    bool ownMarker = false, oppMarker = false;
    switch (standing) {
        case MatchStanding::MyTurn:
            // The local player has still to play round tc, so a trouble maker waiting in that very
            // round is not shown, only one from an earlier round.
            ownMarker = own < tc;
            // The opponent may have played round tc already, and then its marker can show. In the
            // other standing the two roles are reversed.
            oppMarker = other < tc || (other == tc && std::atoi(entry(match.oppScores, size_t(tc - 1)).c_str()) > 0);
            setMatchButtons(true, true, false);
            updateHeader("KVT_0010_Your-Turn@2x.png");
            break;
        case MatchStanding::TheirTurn:
            ownMarker = own < tc || (own == tc && std::atoi(entry(match.myScores, size_t(tc - 1)).c_str()) > 0);
            oppMarker = other < tc;
            setMatchButtons(false, true, false);
            updateHeader("KVT_0011_Wait-for-Your-Turn@2x.png");
            break;
        case MatchStanding::Completed:
            // A match ended by a resignation may have rounds nobody played: no marker there.
            ownMarker = playedRound(match.myScores, own);
            oppMarker = playedRound(match.oppScores, other);
            setMatchButtons(false, false, true);
            // Any result text other than "You Won" gets the lost header.
            updateHeader(match.resultText == "You Won" ? "KVT_0009_You-Won@2x.png" : "KVT_0008_You-Lost@2x.png");
            break;
    }
    // A kind of 0 means that no trouble maker was chosen, and then no marker shows even if a round
    // is set.
    if (match.myTroubleMaker > 0 && ownMarker) placeTroubleMarker(m_match.ownTroubleMarker, own, true);
    if (match.oppTroubleMaker > 0 && oppMarker) placeTroubleMarker(m_match.oppTroubleMarker, other, false);
    // Has to stay last: with a round still pending it takes away the buttons and the header that
    // the switch has just set.
    if (standing == MatchStanding::MyTurn) prepareMyTurn(match);
}

// The settings the pit stop and the round summary read for the local player's turn, and the
// trouble maker of this round armed. A round of this match still on its way to the service is
// not offered again.
void iphoneMainMenu::prepareMyTurn(const GameProperties& match) {
    const int tc = roundOf(match.turnCount);
    UserDefault* settings = UserDefault::getInstance();
    // Four scores but only three nut counts: the fourth score is the average, which
    // prefillMatchScreen falls back on when no round has a time. Missing entries are written as 0,
    // so nothing of another match stays in these keys.
    for (int n = 1; n <= 4; ++n) {
        settings->setFloatForKey(key(SettingsKeys::kUserScoreFmt, n).c_str(),
                                 float(std::atof(entry(match.myScores, size_t(n - 1)).c_str())));
        settings->setFloatForKey(key(SettingsKeys::kOppScoreFmt, n).c_str(),
                                 float(std::atof(entry(match.oppScores, size_t(n - 1)).c_str())));
    }
    for (int n = 1; n <= 3; ++n) {
        settings->setIntegerForKey(key(SettingsKeys::kUserLooseNutsFmt, n).c_str(),
                                   std::atoi(entry(match.myLooseNuts, size_t(n - 1)).c_str()));
        settings->setIntegerForKey(key(SettingsKeys::kOppLooseNutsFmt, n).c_str(),
                                   std::atoi(entry(match.oppLooseNuts, size_t(n - 1)).c_str()));
    }
    // The index is within 0..2 because roundOf limits tc, and openMatchCommon has just filled the
    // list with three entries.
    const auto& round = ZUV_SharedClass::sharedInstance()->matchDetailScores[size_t(tc - 1)]->theirs;
    // The order matters: entry i of the opponent's round goes under key i. The last one, the total
    // time, is also what tells prefillMatchScreen that the opponent has played.
    const char* oppKeys[] = {SettingsKeys::kOppReactionTime,  SettingsKeys::kOppTimeLeftSide,
                             SettingsKeys::kOppTimeRightSide, SettingsKeys::kOppTimeTires,
                             SettingsKeys::kOppTimeJack,      SettingsKeys::kOppTimeFuel,
                             SettingsKeys::kOppTotalTime};
    for (size_t i = 0; i < 7; ++i) settings->setFloatForKey(oppKeys[i], float(std::atof(entry(round, i).c_str())));

    // openMatchCommon has cleared all three flags, so at most one is on afterwards. With a trouble
    // maker of kind 2 in round 3, nothing is armed in rounds 1 and 2, and the jack drop is armed
    // in round 3.
    if (tc == match.myTroubleMakerRound) {
        ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
        if (match.myTroubleMaker == 1) shared->bBrakeDustActive = true;
        if (match.myTroubleMaker == 2) shared->bJackDropActive = true;
        if (match.myTroubleMaker == 3) shared->bTearOffActive = true;
    }
    // The list or the service may still call it the local player's turn while the finished round
    // waits to be sent. Without this test the same round could be played twice.
    const std::optional<PendingRound> pending = PendingRound::load();
    if (pending && pending->gameId == match.gameId) {
        setMatchButtons(false, false, false);
        updateHeader("KVT_0011_Wait-for-Your-Turn@2x.png");
    }
}

void iphoneMainMenu::loadMyTurnMatch(int index) {
    if (index < 0 || size_t(index) >= m_matchList.myTurn.size()) return;
    // A copy, so that it stays valid for the rest of the method whatever happens to the list.
    const GameProperties match = m_matchList.myTurn[size_t(index)];
    showMatchView(match, MatchStanding::MyTurn);
    // prepareMyTurn has already taken the buttons away for this case; here the player is told why.
    const std::optional<PendingRound> pending = PendingRound::load();
    if (pending && pending->gameId == match.gameId)
        MainMenuServices::showMessage("Your last round of this match is still on its way to the service.",
                                      "Please Wait");

    // The opponent chooses the creator's trouble maker before its first round; the creator chose
    // its own at creation, so its first turn goes straight to the match screen. A stored choice
    // (its round is set, even when the choice was none) is never offered again, and the stored
    // document, not the list, decides.
    const bool created = std::find(m_matchList.createdHere.begin(), m_matchList.createdHere.end(), match.gameId) !=
                         m_matchList.createdHere.end();
    layerTransition(m_match.screen);
    // The list alone is not enough to offer the choice, as it may be older than the stored match.
    // It only decides whether to ask; onChooserLookUp repeats the test on the document that comes
    // back.
    if (roundOf(match.turnCount) == 1 && match.oppTroubleMaker == 0 && match.oppTroubleMakerRound == 0 && !created) {
        showLoading();
        MatchCloud::findMatch(match.gameId, this, [this](const tvo::cloud::CloudResponse& r) { onChooserLookUp(r); });
    }
}

void iphoneMainMenu::onChooserLookUp(const tvo::cloud::CloudResponse& response) {
    // The answer can arrive after another hub has taken over, or after the player has left the
    // match screen. The first case touches nothing; the second still ends the loading display
    // begun by loadMyTurnMatch, but shows nothing else.
    if (!isLatestHub()) return;
    hideLoading();
    if (m_currentScreen != kScreenMatch) return;
    if (response.statusCode != 200) {
        MainMenuServices::showMessage("Check Your Internet Connection and try again.", "Network Error.");
        return;
    }
    const std::string me = MatchCloud::signedInName();
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    for (const tvo::cloud::StoredDocument& stored : response.documents) {
        GameProperties match;
        MatchStanding standing = MatchStanding::TheirTurn;
        // Skips a document that does not convert, and one for a match other than the one now open.
        // If none fits, the screen stays as loadMyTurnMatch left it.
        if (!MatchDocument::toGameProperties(stored.jsonDoc, me, match, &standing) || match.gameId != id) continue;
        // The creator is not tested again, since loadMyTurnMatch does not ask for a match created
        // here.
        if (standing == MatchStanding::MyTurn && roundOf(match.turnCount) == 1 && match.oppTroubleMakerRound == 0) {
            openTroubleMakerChooser(true);
        } else {
            // Chosen already (on another device, or before the list was loaded): the stored match.
            showMatchView(match, standing);
        }
        return;
    }
}

// The service's copy of the match on screen, shown when it answers (after a round, a refusal).
void iphoneMainMenu::showMatchFromService() {
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    // Without an open match or a signed-in name there is nothing to ask for, and the screen keeps
    // what it shows.
    if (id.empty() || !isSignedIn()) return;
    MatchCloud::findMatch(id, this, [this, id](const tvo::cloud::CloudResponse& r) {
        // This refresh runs in the background, so a failed answer gives no message. An answer that
        // comes while a round is being submitted is dropped too, as it may not contain that round
        // yet.
        if (!isLatestHub() || r.statusCode != 200 || m_summary.submitting) return;
        if (m_currentScreen != kScreenMatch) return;
        // The id captured when asking is compared with the one open now, because the player may
        // have gone on to another match in the meantime.
        if (UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "") != id) return;
        for (const tvo::cloud::StoredDocument& stored : r.documents) {
            GameProperties match;
            MatchStanding standing = MatchStanding::TheirTurn;
            if (MatchDocument::toGameProperties(stored.jsonDoc, MatchCloud::signedInName(), match, &standing) &&
                match.gameId == id) {
                showMatchView(match, standing);
                return;
            }
        }
    });
}

void iphoneMainMenu::loadOppTurnMatch(int index) {
    if (index < 0 || size_t(index) >= m_matchList.theirTurn.size()) return;
    // The screen is filled before the transition starts, so it does not slide in with the last
    // match's contents.
    showMatchView(m_matchList.theirTurn[size_t(index)], MatchStanding::TheirTurn);
    layerTransition(m_match.screen);
}

void iphoneMainMenu::loadFinishedMatch(int index) {
    if (index < 0 || size_t(index) >= m_matchList.completed.size()) return;
    showMatchView(m_matchList.completed[size_t(index)], MatchStanding::Completed);
    layerTransition(m_match.screen);
}

void iphoneMainMenu::touchInMatchScreen(int phase, Touch* touch) {
    if (!trackTap(phase, touch, nullptr) || phase != kTouchEnded) return;
    // Only the three rounds have a summary; the zone on the average row is not tested.
    for (int i = 0; i < 3; ++i) {
        Node* zone = m_match.content->getChildByTag(kZoneTag + i);
        if (!zone) continue;
        // The zone lies in the content layer but the tap is compared in the hub's space, so its
        // centre goes through world coordinates. This keeps the test right wherever the content
        // layer sits.
        const Vec2 centre = convertToNodeSpace(m_match.content->convertToWorldSpace(zone->getPosition()));
        if (touchInRect(m_lastTouchPoint, centre, zone->getContentSize())) {
            // The index counts from 0 here, unlike watchRound, which counts rounds from 1.
            actionShowRoundSummary(i);
            return;
        }
    }
}

void iphoneMainMenu::actionPlay(Ref*) {
    // Set before the scene is requested, so that the pit stop finds it along with the values
    // prepareMyTurn stored.
    UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, true);
    SceneRegistry::requestNextScene(kNextScenePitStop);
}

void iphoneMainMenu::updateHeader(const std::string& imageFile) {
    Sprite* header = Sprite::create(imageFile);
    if (m_match.header) {
        // The place is read from the old header before that is removed, so each new picture lands
        // where buildMatchScreen put the first. With no header yet, the picture goes into the
        // screen's top right corner.
        header->setPosition(m_match.header->getPosition());
        m_match.header->removeFromParent();
    } else {
        const Size size = header->getContentSize();
        header->setPosition(m_winSize.width - size.width / 2, m_winSize.height - size.height / 2);
    }
    m_match.screen->addChild(header, 1);
    m_match.header = header;
}

// Changes Rematch alone and leaves Play and Resign as they are, which setMatchButtons cannot do.
void iphoneMainMenu::hideRematchButton() {
    if (!m_match.rematchButton) return;
    m_match.rematchButton->setEnabled(false);
    m_match.rematchButton->setVisible(false);
}

void iphoneMainMenu::removeTroubleMakerMarkers() {
    // Works through the addresses of the members, so that the members themselves become null.
    // After this the placing and hiding methods skip the markers, and none shows until
    // buildMatchScreen makes new ones.
    for (Sprite** marker : {&m_match.ownTroubleMarker, &m_match.oppTroubleMarker}) {
        if (*marker) (*marker)->removeFromParent();
        *marker = nullptr;
    }
}

void iphoneMainMenu::hideTroubleMakerMarkers() {
    // Keeps the sprites for the next match, unlike removeTroubleMakerMarkers; the null tests allow
    // for a call after that one.
    if (m_match.ownTroubleMarker) m_match.ownTroubleMarker->setVisible(false);
    if (m_match.oppTroubleMarker) m_match.oppTroubleMarker->setVisible(false);
}
