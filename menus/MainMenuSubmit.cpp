// Submitting an online round: the hub finds the match in the player's own collection, writes the
// round (MatchTurn), notifies the other player and stores the document in both collections. The
// end of a match updates the win streak and the "matches_won" top list.

#include <cJSON.h>

#include <functional>

#include "cloud/CloudResponse.h"
#include "cloud/ProofService.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "proof/ProofCodec.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {

// The round's proof goes up before the round is written: the service replays it and then takes
// the round's texts only when they are the replay's. 200 writes the round; a refusal (422) or a
// full referee pool (503) writes nothing and tells the player why; a service that does not know
// proofs (404) or cannot be reached is left to answer the write as it would without them.
void postRoundProof(iphoneMainMenu* hub, const std::string& gameId, std::function<void()> writeRound) {
    const bool haveProof = iphoneInGame::hasLastProof() &&
                           iphoneInGame::lastProof().header.kind == tvo::proof::Kind::Round &&
                           iphoneInGame::lastProof().header.gameId == gameId;
    if (!haveProof) {
        log("MATCH: no proof of this round was recorded; the round is sent without one");
        writeRound();
        return;
    }
    const tvo::proof::Proof& proof = iphoneInGame::lastProof();
    tvo::cloud::ProofService::getInstance()->PostRoundProof(
        MatchDocument::kDatabase, gameId, proof.header.round, tvo::proof::encodeText(proof), hub,
        [writeRound = std::move(writeRound)](const tvo::cloud::CloudResponse& r) {
            if (r.statusCode == 422) {
                const std::string why = tvo::cloud::ProofService::errorOf(r);
                log("MATCH: the service refused the round: %s", why.c_str());
                MainMenuServices::showMessage(
                    "The service did not accept this round" + (why.empty() ? "." : ": " + why), "Round refused");
                return;
            }
            if (r.statusCode == 503) {
                MainMenuServices::showMessage("The service is busy checking rounds. Please try again in a moment.",
                                              "Round not sent");
                return;
            }
            writeRound();
        });
}

}  // namespace

void iphoneMainMenu::submitScore() {
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    postRoundProof(this, id, [this, id] {
        MatchCloud::findMatch(id, this, [this](const tvo::cloud::CloudResponse& r) { onSubmitScoreRequested(r); });
    });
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
