// Submitting an online round: the hub finds the match in the player's own collection, writes the
// round (MatchTurn), notifies the other player and stores the document in both collections. The
// end of a match updates the win streak and the "matches_won" top list.

#include <cJSON.h>

#include "cloud/CloudResponse.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "state/SettingsKeys.h"

using namespace tvo;

void iphoneMainMenu::submitScore() {
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    MatchCloud::findMatch(id, this, [this](const tvo::cloud::CloudResponse& r) { onSubmitScoreRequested(r); });
}

void iphoneMainMenu::onSubmitScoreRequested(const tvo::cloud::CloudResponse& response) {
    if (response.statusCode != 200) {
        // Nothing is written: the match stays at the same move and the round can be played again.
        log("MATCH: the match to submit was not found (status %ld)", response.statusCode);
        return;
    }
    UserDefault* settings = UserDefault::getInstance();
    const std::string me = MatchCloud::signedInName();
    const PlayedRound round = PlayedRound::fromSettings();

    for (const tvo::cloud::StoredDocument& stored : response.documents) {
        cJSON* doc = MatchDocument::parse(stored.jsonDoc);
        MatchWrite write;
        const bool ok = MatchTurn::submitRound(doc, me, round, write);
        cJSON_Delete(doc);
        if (!ok) {
            log("MATCH: skipped a document that does not wait for this player's round");
            continue;
        }
        m_summary.roundOutcome = write.roundOutcome;
        if (write.matchEnded) {
            MainMenuServices::logEvent("Matches Played");
            if (write.roundOutcome == 1) {
                settings->setIntegerForKey(SettingsKeys::kWinStreak,
                                           settings->getIntegerForKey(SettingsKeys::kWinStreak, 0) + 1);
                submitScore("matches_won", float(settings->getIntegerForKey(SettingsKeys::kMatchesWon, 0) + 1));
            } else {
                settings->setIntegerForKey(SettingsKeys::kWinStreak, 0);
            }
        }
        MatchCloud::notify(write.recipient, write.alert, write.gameId, this);
        auto logged = [this](const tvo::cloud::CloudResponse& r) { onSubmitScoreRequestCompleted(r); };
        MatchCloud::updateBoth(write.gameId, write.creator, write.opponent, write.json, this, logged, logged);
    }
}

void iphoneMainMenu::onSubmitScoreRequestCompleted(const tvo::cloud::CloudResponse& response) {
    log("MATCH: round stored, status %ld", response.statusCode);
}
