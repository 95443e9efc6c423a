// Submitting an online round. The round waits in the settings (PendingRound) until the service
// holds it: the hub finds the match in the player's own collection, writes the round (MatchTurn)
// into both collections, and only then notifies the other player and counts a match that ended.
//
//   round finished -> pending -> look-up -> both writes -> pending cleared, push, match view
//   look-up or a write fails on the way (no answer, 5xx) -> still pending, sent again later
//   the service refuses (the turn was played elsewhere, 409, 404, another 4xx) -> not counted
//
// A match list asked for meanwhile waits until the submission is over, so the list never shows
// the match from before the round.

#include <cJSON.h>

#include <functional>
#include <memory>

#include "cloud/CloudResponse.h"
#include "cloud/ProofService.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphoneProofStore.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "online/PendingRound.h"
#include "proof/ProofCodec.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
const char* const kNotCountedTitle = "Round Not Counted";

// Answers after which the same request may well succeed later: no answer at all, a refused
// signature or time stamp, too many requests, a failing service.
bool worthRetrying(long status) {
    return status == 0 || status == 401 || status == 408 || status == 429 || status >= 500;
}

// The wire text of the proof of the local player's round `turn` of the match: the stop just played
// when it is that round, else the copy kept on the device (a round sent again later). "" for none.
std::string roundProofText(const std::string& gameId, int turn) {
    if (iphoneInGame::hasLastProof()) {
        const tvo::proof::Proof& proof = iphoneInGame::lastProof();
        if (proof.header.kind == tvo::proof::Kind::Round && proof.header.gameId == gameId && proof.header.round == turn)
            return tvo::proof::encodeText(proof);
    }
    return iphoneProofStore::load(gameId, turn);
}
}  // namespace

void iphoneMainMenu::submitScore() {
    if (m_summary.submitting) return;
    const std::optional<PendingRound> pending = PendingRound::load();
    // A round of another account waits until that account is signed in again.
    if (!pending || pending->player != MatchCloud::signedInName()) return;
    m_summary.submitting = true;
    m_summary.proofRefusal.clear();
    const std::string gameId = pending->gameId;
    auto lookUp = [this, gameId] {
        MatchCloud::findMatch(gameId, this, [this](const tvo::cloud::CloudResponse& r) { onSubmitScoreRequested(r); });
    };
    // The round's proof goes up before the round is written: the service replays it and then takes
    // the round's texts only when they are the replay's. A refusal (422) is remembered and decided
    // by the look-up (the match may hold the round already, from an earlier half-finished attempt);
    // a full referee pool (503) keeps the round for later; a service that knows no proofs (404) or
    // any other answer is left to answer the write as it would without them.
    const std::string proof = roundProofText(gameId, pending->turn);
    if (proof.empty()) {
        log("MATCH: no proof of this round is kept; the round is sent without one");
        lookUp();
        return;
    }
    tvo::cloud::ProofService::getInstance()->PostRoundProof(
        MatchDocument::kDatabase, gameId, pending->turn, proof, this,
        [this, lookUp](const tvo::cloud::CloudResponse& r) {
            if (r.statusCode == 503) {
                keepRoundForLater();
                return;
            }
            if (r.statusCode == 422) {
                m_summary.proofRefusal = tvo::cloud::ProofService::errorOf(r);
                if (m_summary.proofRefusal.empty()) m_summary.proofRefusal = "the replay of the round disagreed";
                log("MATCH: the service refused the round's proof: %s", m_summary.proofRefusal.c_str());
            }
            lookUp();
        });
}

void iphoneMainMenu::onSubmitScoreRequested(const tvo::cloud::CloudResponse& response) {
    const std::optional<PendingRound> pending = PendingRound::load();
    if (!pending) {
        finishSubmission();
        return;
    }
    if (response.statusCode != 200) {
        log("MATCH: the match to submit was not found (status %ld)", response.statusCode);
        if (worthRetrying(response.statusCode))
            keepRoundForLater();
        else if (!m_summary.proofRefusal.empty())
            roundNotCounted("The service did not accept this round: " + m_summary.proofRefusal + ".");
        else
            roundNotCounted("The match is no longer there, so this round did not count.");
        return;
    }
    const std::string me = MatchCloud::signedInName();
    for (const tvo::cloud::StoredDocument& stored : response.documents) {
        cJSON* doc = MatchDocument::parse(stored.jsonDoc);
        MatchWrite write;
        bool ok = false;
        bool held = false;
        if (doc && MatchDocument::readInt(doc, "game_turn_count") == pending->turn)
            ok = MatchTurn::submitRound(doc, me, pending->round, write);
        if (!ok) ok = held = MatchTurn::holdsRound(doc, me, pending->turn, pending->round, write);
        if (ok && !held && !m_summary.proofRefusal.empty()) {
            cJSON_Delete(doc);
            roundNotCounted("The service did not accept this round: " + m_summary.proofRefusal + ".");
            return;
        }
        cJSON_Delete(doc);
        if (ok) {
            sendRoundWrites(write);
            return;
        }
    }
    // The turn had passed (this account played it on another device) or the match was over.
    log("MATCH: the stored match does not wait for this round");
    roundNotCounted(
        "This turn was already played on another device or the match is over, so this round did not "
        "count.");
}

// Both copies of the match take the written round; the creator's first.
void iphoneMainMenu::sendRoundWrites(const MatchWrite& write) {
    auto firstStatus = std::make_shared<long>(0);
    MatchCloud::updateBoth(
        write.gameId, write.creator, write.opponent, write.json, this,
        [firstStatus](const tvo::cloud::CloudResponse& r) {
            *firstStatus = r.statusCode;
            log("MATCH: round stored in the creator's collection, status %ld", r.statusCode);
        },
        [this, firstStatus, write](const tvo::cloud::CloudResponse& r) { onRoundWritten(write, *firstStatus, r); });
}

void iphoneMainMenu::onRoundWritten(const MatchWrite& write, long creatorStatus,
                                    const tvo::cloud::CloudResponse& response) {
    onSubmitScoreRequestCompleted(response);
    const long failed = creatorStatus != 200 ? creatorStatus : response.statusCode;
    if (failed != 200) {
        if (worthRetrying(failed))
            keepRoundForLater();
        else if (failed == 409)
            roundNotCounted("This turn was played on another device at the same time, so this round did not count.");
        else
            roundNotCounted("The service did not take this round (status " + std::to_string(failed) +
                            "), so it did not count.");
        return;
    }
    PendingRound::clear();
    m_summary.roundOutcome = write.roundOutcome;
    const std::string me = MatchCloud::signedInName();
    GameProperties match;
    MatchStanding standing = MatchStanding::TheirTurn;
    if (MatchDocument::toGameProperties(write.json, me, match, &standing)) {
        m_summary.written = std::make_shared<GameProperties>(match);
        m_summary.writtenStanding = standing;
        // The list recounts "matches_won" from the service; until then the new win is added here.
        UserDefault* settings = UserDefault::getInstance();
        if (standing == MatchStanding::Completed && countMatchResult(match))
            submitScore("matches_won", float(settings->getIntegerForKey(SettingsKeys::kMatchesWon, 0) + 1));
    }
    if (write.matchEnded && !write.alert.empty()) MainMenuServices::logEvent("Matches Played");
    // The other player hears of the round only now that the service holds it.
    if (!write.alert.empty()) MatchCloud::notify(write.recipient, write.alert, write.gameId, this);
    markMatchListStale();
    // The summary was left before the service answered: the match screen shows the match now.
    if (m_currentScreen == kScreenMatch && m_summary.written) {
        showMatchView(*m_summary.written, m_summary.writtenStanding);
        m_summary.written.reset();
    }
    finishSubmission();
}

void iphoneMainMenu::onSubmitScoreRequestCompleted(const tvo::cloud::CloudResponse& response) {
    log("MATCH: round stored in the opponent's collection, status %ld", response.statusCode);
}

void iphoneMainMenu::keepRoundForLater() {
    MainMenuServices::showMessage(
        "Your round could not be sent yet. It is kept and sent again when you go back to your matches.",
        "Network Error");
    m_summary.roundOutcome = 0;
    finishSubmission();
}

void iphoneMainMenu::roundNotCounted(const std::string& why) {
    PendingRound::clear();
    MainMenuServices::showMessage(why, kNotCountedTitle);
    m_summary.roundOutcome = 0;
    m_summary.written.reset();
    markMatchListStale();
    finishSubmission();
}

void iphoneMainMenu::finishSubmission() {
    m_summary.submitting = false;
    if (!m_summary.listWanted) return;
    m_summary.listWanted = false;
    requestMatchList();
}
