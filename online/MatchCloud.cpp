/*
 * Sends the match screens' reads, writes and notifications to the cloud services. Storage calls
 * pick a player's collection by name and a match in it by its "game_id". Results arrive through
 * the completions the caller passes in, while a notification's result is only logged.
 */
#include "online/MatchCloud.h"

#include "cloud/PushNotificationService.h"
#include "cloud/ScoreBoardService.h"
#include "cloud/StorageService.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"

namespace MatchCloud {

namespace {
// Runs before every service call below, so a new call added here needs it too.
void prepare() { tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey()); }
}  // namespace

std::string signedInName() {
    return tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
}

// The name is read from the settings on every call, so after a change of player the next lookup
// goes to the new player's collection.
std::string ownCollection() { return MatchDocument::collectionOf(signedInName()); }

void findAll(tvo::Ref* target, tvo::cloud::Completion done) {
    prepare();
    tvo::cloud::StorageService::getInstance()->FindAllDocuments(MatchDocument::kDatabase, ownCollection(), target,
                                                                std::move(done));
}

void findMatch(const std::string& gameId, tvo::Ref* target, tvo::cloud::Completion done) {
    prepare();
    tvo::cloud::StorageService::getInstance()->FindDocumentByKeyValue(MatchDocument::kDatabase, ownCollection(),
                                                                      "game_id", gameId, target, std::move(done));
}

// Each player reads a match from their own collection, so a change has to be written to both
// copies. Each write has its own completion, so the caller learns the two outcomes separately and
// must not take one as proof of the other.
void updateBoth(const std::string& gameId, const std::string& creator, const std::string& opponent,
                const std::string& json, tvo::Ref* target, tvo::cloud::Completion creatorDone,
                tvo::cloud::Completion opponentDone) {
    tvo::cloud::StorageService* storage = tvo::cloud::StorageService::getInstance();
    prepare();
    storage->UpdateDocumentByKeyValue(MatchDocument::kDatabase, MatchDocument::collectionOf(creator), "game_id", gameId,
                                      json, target, std::move(creatorDone));
    // Repeated because each service call is preceded by its own initialisation.
    prepare();
    storage->UpdateDocumentByKeyValue(MatchDocument::kDatabase, MatchDocument::collectionOf(opponent), "game_id",
                                      gameId, json, target, std::move(opponentDone));
}

// "game_id" travels in the payload beside the visible alert, which ties the notification to its
// match.
void notify(const std::string& userName, const std::string& alert, const std::string& gameId, tvo::Ref* target) {
    prepare();
    const std::map<std::string, std::string> payload = {
        {"alert", alert}, {"sound", MatchTurn::kPushSound}, {"badge", MatchTurn::kPushBadge}, {"game_id", gameId}};
    tvo::cloud::PushNotificationService::getInstance()->sendPushMessageToUser(
        userName, payload, target,
        [](const tvo::cloud::CloudResponse& r) { tvo::log("MATCH: notification sent, status %ld", r.statusCode); });
}

}  // namespace MatchCloud
