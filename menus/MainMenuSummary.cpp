// Screen 4, the round summary: one round's totals, loose nuts, penalties and penalised totals of
// both players. Opened from a round row of the match screen, or first thing when the hub comes
// back from an online round, where the values count up and the round is submitted.

#include <cstdio>
#include <cstdlib>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/Utf8.h"
#include "menus/MainMenuServices.h"
#include "menus/MatchAvatarBadge.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchTimeText.h"
#include "online/PendingRound.h"
#include "online/PlayedRound.h"
#include "state/GameDetailScores.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
const char* const kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
const char* const kDigitsFont = "fonts/digital-7.ttf";
const char* const kCountUpKey = "countUp";
// Each of the eight values counts up in this many seconds (about two seconds for all); a value not
// reached yet shows a dash, so no total is ever shown before it is the real one.
constexpr float kCountUpStepSeconds = 0.25f;
const char* const kNotCountedYet = "-";
const float kRowOffsets[4] = {59.4f, 102.3f, 145.2f, 181.5f};

std::string printed(const char* format, float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, double(value));
    return buffer;
}

// Value i of the summary (own total, nuts, penalty, penalised total; then the other player's):
// times as the clock shows them, loose nuts whole, penalties in seconds.
std::string valueText(int i, float value) {
    switch (i % 4) {
        case 1: return printed("%.0f", value);
        case 2: return printed("%.3f", value);
        default: return matchTimeText(value);
    }
}

float number(const std::vector<std::string>& list, size_t i) {
    return i < list.size() ? float(std::atof(list[i].c_str())) : 0.0f;
}

std::string key(const char* format, int n) { return SettingsKeys::settingsKey(format, n); }
}  // namespace

void iphoneMainMenu::buildSummaryScreen() {
    Sprite* bar = Sprite::create("_0003_TopBar@2x.png");
    const Size barSize = bar->getContentSize();
    bar->setPosition(m_winSize.width - barSize.width / 2, m_winSize.height - barSize.height / 2);
    m_summary.screen->addChild(bar, 1);
    m_summary.title = LabelTTF::create("Round 1", kNameFont, 24);
    m_summary.title->setPosition(bar->getPosition());
    m_summary.title->setName("summaryTitle");
    m_summary.screen->addChild(m_summary.title, 2);
    MenuItem* back = MenuItemSprite::create(Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)),
                                            Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)), nullptr,
                                            [this](Ref* s) { actionBackToMatch(s); });
    back->setPosition(bar->getPositionX() - barSize.width / 2 + 45, bar->getPositionY());
    back->setName("summaryBack");
    m_summary.screen->addChild(Menu::create({back}), 2);

    Sprite* ownBlock = Sprite::create("KVT_0003_PlayerBG@2x.png");
    const Size block = ownBlock->getContentSize();
    const float barBottom = bar->getPositionY() - barSize.height / 2;
    const Vec2 ownCentre(bar->getPositionX() - (block.width + 10) / 2, barBottom - block.height / 2);
    const Vec2 oppCentre = ownCentre + Vec2(block.width + 10, 0);
    ownBlock->setPosition(ownCentre);
    m_summary.screen->addChild(ownBlock);
    Sprite* oppBlock = Sprite::create("KVT_0002_OpponentBG@2x.png");
    oppBlock->setPosition(oppCentre);
    m_summary.screen->addChild(oppBlock);

    auto label = [this](const std::string& text, const char* font, float size, const Color3B& colour, Vec2 at) {
        LabelTTF* l = LabelTTF::create(text, font, size);
        l->setColor(colour);
        l->setPosition(at);
        m_summary.screen->addChild(l, 2);
        return l;
    };
    m_summary.ownName = label("You", kNameFont, 16, Color3B::BLACK, ownCentre + Vec2(-15, -32));
    m_summary.ownInitial = label("Y", kNameFont, 40, Color3B::BLACK, ownCentre + Vec2(-7, 5));
    m_summary.oppName = label("Opp", kNameFont, 16, Color3B::BLACK, oppCentre + Vec2(10, -32));
    m_summary.oppInitial = label("O", kNameFont, 40, Color3B::BLACK, oppCentre + Vec2(13, 5));
    for (auto [disc, initial] : {std::pair{&m_summary.ownAvatar, m_summary.ownInitial},
                                 std::pair{&m_summary.oppAvatar, m_summary.oppInitial}}) {
        initial->setScale(0.75f);
        *disc = MatchAvatarBadge::createDisc();
        // The letter's glyph sits a little below its label's centre.
        (*disc)->setPosition(initial->getPosition() + Vec2(0, -3));
        m_summary.screen->addChild(*disc, 1);
    }

    Sprite* caption = Sprite::create("_0004_Labels-copy-27@2x.png");
    const float blockBottom = ownCentre.y - block.height / 2;
    caption->setPosition(bar->getPositionX(), blockBottom - 10 - caption->getContentSize().height / 2);
    m_summary.screen->addChild(caption, 1);
    const float b = caption->getPositionY() + 120;
    for (int row = 0; row < 4; ++row) {
        const std::string initial = row == 1 ? "0" : "0.000";
        m_summary.values[row] = label(initial, kDigitsFont, 22, Color3B{19, 162, 0},
                                      Vec2(caption->getPositionX() - 100, b - kRowOffsets[row]));
        m_summary.values[4 + row] = label(initial, kDigitsFont, 22, Color3B::RED,
                                          Vec2(caption->getPositionX() + 100, b - kRowOffsets[row]));
        m_summary.values[row]->setName("summaryOwn" + std::to_string(row));
        m_summary.values[4 + row]->setName("summaryOpp" + std::to_string(row));
    }
}

void iphoneMainMenu::touchInSummaryScreen(int phase, Touch* touch) { trackTap(phase, touch, nullptr); }

void iphoneMainMenu::actionShowRoundSummary(int round) {
    auto& rounds = ZUV_SharedClass::sharedInstance()->matchDetailScores;
    if (round < 0 || size_t(round) >= rounds.size() || !rounds[size_t(round)]) return;
    // A count-up still running from a submitted round would overwrite the round now shown.
    unschedule(kCountUpKey);
    const GameDetailScores& scores = *rounds[size_t(round)];
    const auto& match = ZUV_SharedClass::sharedInstance()->currentMatch;
    const float ownNuts = match ? number(match->myLooseNuts, size_t(round)) : 0.0f;
    const float oppNuts = match ? number(match->oppLooseNuts, size_t(round)) : 0.0f;
    const float ownTotal = number(scores.mine, GameDetailScores::kTotalIndex);
    const float oppTotal = number(scores.theirs, GameDetailScores::kTotalIndex);
    const float values[8] = {ownTotal, ownNuts, ownNuts * 0.5f, ownNuts * 0.5f + ownTotal,
                             oppTotal, oppNuts, oppNuts * 0.5f, oppNuts * 0.5f + oppTotal};
    // A side that has not played this round shows dashes, not a time of 0.000.
    for (int i = 0; i < 8; ++i)
        m_summary.values[i]->setString((i < 4 ? ownTotal : oppTotal) > 0 ? valueText(i, values[i]) : kNotCountedYet);
    m_summary.title->setString("Round " + std::to_string(round + 1));
    showSummaryPlayers();
    layerTransition(m_summary.screen);
}

void iphoneMainMenu::showSummaryPlayers() {
    UserDefault* settings = UserDefault::getInstance();
    const std::string me = settings->getStringForKey(SettingsKeys::kUserName, "You");
    const std::string opp = settings->getStringForKey(SettingsKeys::kOppName, "Opp");
    m_summary.ownName->setString(me);
    m_summary.oppName->setString(opp);
    MatchAvatarBadge::show(m_summary.ownAvatar, m_summary.ownInitial, me);
    MatchAvatarBadge::show(m_summary.oppAvatar, m_summary.oppInitial, opp);
}

void iphoneMainMenu::actionBackToMatch(Ref*) {
    unschedule(kCountUpKey);
    if (m_summary.roundOutcome == 1) {
        MainMenuServices::showMessage("You Won", "Result");
        updateHeader("KVT_0009_You-Won@2x.png");
    } else if (m_summary.roundOutcome == 2) {
        MainMenuServices::showMessage("You Lose", "Result");
        updateHeader("KVT_0008_You-Lost@2x.png");
    } else if (m_summary.roundOutcome == 4) {
        updateHeader("KVT_0011_Wait-for-Your-Turn@2x.png");
    }
    m_summary.roundOutcome = 0;
    // The match as this device wrote it, then as the service holds it now (the other player may
    // have played meanwhile).
    if (m_summary.written) {
        const std::shared_ptr<GameProperties> written = m_summary.written;
        m_summary.written.reset();
        showMatchView(*written, m_summary.writtenStanding);
        showMatchFromService();
    }
    layerTransition(m_match.screen);
}

// The hub came back from an online round: the summary is already in view and the submission on
// its way; show the round, count it up and post the records it may have set.
void iphoneMainMenu::showPendingRound() {
    UserDefault* settings = UserDefault::getInstance();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    int tc = std::atoi(
        settings->getStringForKey(SettingsKeys::kGameTurnCount, SettingsKeys::kGameTurnCountDefault).c_str());
    if (tc < 1 || tc > 3) tc = 1;

    auto& rounds = shared->matchDetailScores;
    while (rounds.size() < 3) rounds.push_back(std::make_shared<GameDetailScores>(GameDetailScores::zeros()));
    const PlayedRound played = PlayedRound::fromSettings();
    // The round is kept until the service holds it (MainMenuSubmit.cpp).
    PendingRound::fromSettings(settings->getStringForKey(SettingsKeys::kCurrGameId, ""), MatchCloud::signedInName(), tc)
        .store();
    submitScore();
    auto& mine = rounds[size_t(tc - 1)]->mine;
    mine.clear();
    for (float t : played.sectionTimes) mine.push_back(printed("%.3f", t));
    mine.push_back(printed("%.3f", played.totalTime));

    const float total = played.totalTime;
    const int nuts = played.looseNuts;
    settings->setFloatForKey(key(SettingsKeys::kUserScoreFmt, tc).c_str(), total);
    settings->setIntegerForKey(key(SettingsKeys::kUserLooseNutsFmt, tc).c_str(), nuts);
    settings->setIntegerForKey(SettingsKeys::kOppLooseNugNuts,
                               settings->getIntegerForKey(key(SettingsKeys::kOppLooseNutsFmt, tc).c_str(), 0));

    if (!shared->currentMatch) shared->currentMatch = std::make_shared<GameProperties>();
    auto& myNuts = shared->currentMatch->myLooseNuts;
    if (myNuts.empty()) myNuts.assign(3, "0");
    if (myNuts.size() >= size_t(tc)) myNuts[size_t(tc - 1)] = std::to_string(nuts);

    m_summary.title->setString("Round " + std::to_string(tc));
    showSummaryPlayers();

    for (LabelTTF* value : m_summary.values) value->setString(kNotCountedYet);
    m_summary.countUpStep = 1;
    m_summary.countUpValue = 0;
    m_summary.countUpTarget = total;
    schedule([this](float dt) { updateScore(dt); }, kCountUpKey);

    if (tc == 3) {
        float sum = 0;
        for (int n = 1; n <= 3; ++n) sum += settings->getFloatForKey(key(SettingsKeys::kUserScoreFmt, n).c_str(), 0.0f);
        const float average = sum / 3;
        if (average < settings->getFloatForKey(SettingsKeys::kBestMatchAvg, SettingsKeys::kBestMatchAvgDefaultAtHub)) {
            settings->setFloatForKey(SettingsKeys::kBestMatchAvg, average);
            submitScore("best_match_avg", average);
        }
    }
    // Only a time the pit stop has recorded is posted, never the "no time yet" default.
    const float fastest = settings->getFloatForKey(SettingsKeys::kFastestPitstop,
                                                   SettingsKeys::kFastestPitstopDefaultAtPitStop);
    if (fastest > 0 && fastest < SettingsKeys::kFastestPitstopDefaultAtPitStop) submitScore("fastest_pitstop", fastest);

    prefillMatchScreen();
}

void iphoneMainMenu::updateScore(float dt) {
    UserDefault* settings = UserDefault::getInstance();
    const int step = m_summary.countUpStep;
    LabelTTF* label = step >= 1 && step <= 8 ? m_summary.values[step - 1] : nullptr;
    m_summary.countUpValue += dt;
    if (m_summary.countUpValue < kCountUpStepSeconds) {
        // Counts towards the target in a quarter of a second; the label shows the value reached.
        // A penalised total shows only once it is the real one.
        if (label && step % 4 != 0)
            label->setString(
                valueText(step - 1, m_summary.countUpTarget * m_summary.countUpValue / kCountUpStepSeconds));
        return;
    }
    if (label) label->setString(valueText(step - 1, m_summary.countUpTarget));
    m_summary.countUpValue = 0;
    const float previous = m_summary.countUpTarget;
    ++m_summary.countUpStep;
    switch (m_summary.countUpStep) {
        case 2: m_summary.countUpTarget = float(PlayedRound::fromSettings().looseNuts); break;
        case 3: m_summary.countUpTarget = previous * 0.5f; break;
        case 4: m_summary.countUpTarget = previous + PlayedRound::fromSettings().totalTime; break;
        case 5: m_summary.countUpTarget = settings->getFloatForKey(SettingsKeys::kOppTotalTime, 0.0f); break;
        case 6: m_summary.countUpTarget = float(settings->getIntegerForKey(SettingsKeys::kOppLooseNugNuts, 0)); break;
        case 7: m_summary.countUpTarget = previous * 0.5f; break;
        case 8: m_summary.countUpTarget = previous + settings->getFloatForKey(SettingsKeys::kOppTotalTime, 0.0f); break;
        default: unschedule(kCountUpKey); break;
    }
    // The other player has not played this round yet: its four values stay dashes.
    if (m_summary.countUpStep == 5 && m_summary.countUpTarget <= 0) {
        m_summary.countUpStep = 9;
        unschedule(kCountUpKey);
    }
}
