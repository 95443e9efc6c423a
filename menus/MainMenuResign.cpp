// Resigning a match from the match screen: a yes/no question (kind 1), then the match is ended in
// the other player's favour in both collections and the other player is notified.

#include <cJSON.h>

#include "cloud/CloudResponse.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
constexpr int kResignQuestion = 1;
}

void iphoneMainMenu::actionResign(Ref*) {
    UserDefault* settings = UserDefault::getInstance();
    for (const char* k : {SettingsKeys::kOppReactionTime, SettingsKeys::kOppTimeLeftSide,
                          SettingsKeys::kOppTimeRightSide, SettingsKeys::kOppTimeTires, SettingsKeys::kOppTimeJack,
                          SettingsKeys::kOppTimeFuel, SettingsKeys::kOppTotalTime})
        settings->setFloatForKey(k, 0.0f);
    for (int n = 1; n <= 3; ++n) {
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kUserScoreFmt, n).c_str(), 0.0f);
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kOppScoreFmt, n).c_str(), 0.0f);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kUserLooseNutsFmt, n).c_str(), 0);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kOppLooseNutsFmt, n).c_str(), 0);
    }
    showYesNoDialog("Are you sure want to Resign?", "Resign", kResignQuestion);
    setTouchEnabled(false);
    if (m_newGameButton) m_newGameButton->setEnabled(false);
}

void iphoneMainMenu::actionResignNo(Ref*) {
    setTouchEnabled(true);
    if (m_newGameButton) m_newGameButton->setEnabled(true);
}

void iphoneMainMenu::actionResignYes(Ref* sender) {
    showLoading();
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    MatchCloud::findMatch(id, this, [this](const tvo::cloud::CloudResponse& r) { onResignRequested(r); });
    // Play comes back after a failed look-up only if it was there before: a match waiting for the
    // other player must not become playable.
    m_match.playShownBeforeResign = m_match.playButton && m_match.playButton->isVisible();
    for (MenuItem* button : {m_match.playButton, m_match.resignButton}) {
        if (!button) continue;
        button->setEnabled(false);
        button->setVisible(false);
    }
    actionResignNo(sender);
}

void iphoneMainMenu::onResignRequested(const tvo::cloud::CloudResponse& response) {
    auto restoreButtons = [this] { setMatchButtons(m_match.playShownBeforeResign, true, false); };
    if (response.statusCode != 200) {
        hideLoading();
        MainMenuServices::showMessage("Check Your Internet Connection and try again.", "Network Error.");
        restoreButtons();
        return;
    }
    const std::string me = MatchCloud::signedInName();
    bool written = false;
    for (const tvo::cloud::StoredDocument& stored : response.documents) {
        cJSON* doc = MatchDocument::parse(stored.jsonDoc);
        MatchWrite write;
        const bool ok = MatchTurn::resign(doc, me, write);
        cJSON_Delete(doc);
        if (!ok) {
            log("MATCH: skipped a document that is not an active match of this player");
            continue;
        }
        written = true;
        markMatchListStale();
        MatchCloud::notify(write.recipient, write.alert, write.gameId, this);
        MatchCloud::updateBoth(
            write.gameId, write.creator, write.opponent, write.json, this,
            [](const tvo::cloud::CloudResponse& r) { log("MATCH: resignation stored, status %ld", r.statusCode); },
            [this](const tvo::cloud::CloudResponse& r) { onResignRequestedCompleted(r); });
    }
    if (!written) {
        // The match had already ended (or was not this player's): nothing to resign.
        hideLoading();
        setMatchButtons(false, false, false);
    }
}

void iphoneMainMenu::onResignRequestedCompleted(const tvo::cloud::CloudResponse& response) {
    log("MATCH: resignation stored in the second collection, status %ld", response.statusCode);
    UserDefault::getInstance()->setIntegerForKey(SettingsKeys::kWinStreak, 0);
    hideLoading();
    if (m_match.rematchButton) {
        m_match.rematchButton->setEnabled(true);
        m_match.rematchButton->setVisible(true);
    }
}
