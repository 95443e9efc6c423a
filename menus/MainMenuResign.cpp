// Resigning a match from the match screen: a yes/no question (kind 1), then the match is ended in
// the other player's favour in both collections. Only once both copies hold it is the other player
// notified, the streak reset and Rematch offered; a refusal changes nothing on this device.

#include <cJSON.h>

#include <memory>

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
    // The round settings stay as they are until the resignation is stored: "No" keeps the match
    // exactly as it was.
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
    // actionResignNo gives the touches back; the overlay keeps them off until the answer.
    showLoading();
}

void iphoneMainMenu::onResignRequested(const tvo::cloud::CloudResponse& response) {
    if (response.statusCode != 200) {
        resignationRefused("Check Your Internet Connection and try again.", "Network Error.");
        return;
    }
    const std::string me = MatchCloud::signedInName();
    for (const tvo::cloud::StoredDocument& stored : response.documents) {
        cJSON* doc = MatchDocument::parse(stored.jsonDoc);
        MatchWrite write;
        const bool ok = MatchTurn::resign(doc, me, write);
        cJSON_Delete(doc);
        if (!ok) continue;
        auto firstStatus = std::make_shared<long>(0);
        MatchCloud::updateBoth(
            write.gameId, write.creator, write.opponent, write.json, this,
            [firstStatus](const tvo::cloud::CloudResponse& r) {
                *firstStatus = r.statusCode;
                log("MATCH: resignation stored in the creator's collection, status %ld", r.statusCode);
            },
            [this, firstStatus, write](const tvo::cloud::CloudResponse& r) {
                onResignWritten(write, *firstStatus, r);
            });
        return;
    }
    // The match had already ended (or was not this player's): nothing to resign. The service's
    // copy decides what the screen shows.
    log("MATCH: nothing to resign, the stored match is not an active match of this player");
    resignationRefused("This match is already over.", "Resign");
    showMatchFromService();
}

void iphoneMainMenu::onResignWritten(const MatchWrite& write, long creatorStatus,
                                     const tvo::cloud::CloudResponse& response) {
    onResignRequestedCompleted(response);
    const long failed = creatorStatus != 200 ? creatorStatus : response.statusCode;
    if (failed != 200) {
        resignationRefused(failed == 409 ? "The match changed meanwhile; the resignation was not stored."
                                         : "The resignation was not stored. Check Your Internet Connection and "
                                           "try again.",
                           "Resign");
        showMatchFromService();
        return;
    }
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
    markMatchListStale();
    MatchCloud::notify(write.recipient, write.alert, write.gameId, this);
    hideLoading();
    GameProperties match;
    MatchStanding standing = MatchStanding::Completed;
    if (MatchDocument::toGameProperties(write.json, MatchCloud::signedInName(), match, &standing)) {
        countMatchResult(match);
        showMatchView(match, standing);
    } else {
        setMatchButtons(false, false, true);
    }
}

void iphoneMainMenu::onResignRequestedCompleted(const tvo::cloud::CloudResponse& response) {
    log("MATCH: resignation stored in the opponent's collection, status %ld", response.statusCode);
}

void iphoneMainMenu::resignationRefused(const std::string& message, const std::string& title) {
    hideLoading();
    MainMenuServices::showMessage(message, title);
    setMatchButtons(m_match.playShownBeforeResign, true, false);
}
