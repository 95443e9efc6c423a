/*
 * Sends pit stop proofs to the service and fetches them back through the shared CloudRequestQueue,
 * with the session token on each call. The two posts build a cJSON tree, turn it into text with
 * printedAndFreed and go out through post. Outcomes arrive in the completion, which can pass its
 * response to proofOf or errorOf; these parse the body text again, since CloudResponse has no
 * field for a proof.
 */
#include "cloud/ProofService.h"

#include <cJSON.h>

#include "cloud/CloudRequestQueue.h"

namespace tvo::cloud {

using Type = tvo::HttpRequest::Type;

namespace {

// Takes ownership of body, which the caller must not use afterwards. If printing fails the text is
// "{}", because a std::string cannot be built from null.
std::string printedAndFreed(cJSON* body) {
    char* printed = cJSON_PrintUnformatted(body);
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(body);
    return text;
}

void post(const std::string& body, tvo::Ref* target, Completion done) {
    CloudRequestQueue::getInstance()->submit(
        CloudRequestQueue::makeCall(Type::POST, "/v1/proofs", body, true, target, std::move(done)));
}

// A body that does not parse gives a null tree, which the cJSON calls accept, so the result is "".
// The text is copied before the tree that holds it is deleted.
std::string member(const CloudResponse& response, const char* name) {
    cJSON* body = cJSON_Parse(response.body.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(body, name);
    std::string text = cJSON_IsString(item) ? item->valuestring : "";
    cJSON_Delete(body);
    return text;
}

}  // namespace

ProofService* ProofService::getInstance() {
    static ProofService instance;
    return &instance;
}

void ProofService::PostRoundProof(const std::string& db, const std::string& gameId, int round,
                                  const std::string& proofText, tvo::Ref* target, Completion done) {
    cJSON* body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "kind", "round");
    cJSON_AddStringToObject(body, "db", db.c_str());
    cJSON_AddStringToObject(body, "game_id", gameId.c_str());
    cJSON_AddNumberToObject(body, "round", round);
    cJSON_AddStringToObject(body, "proof", proofText.c_str());
    post(printedAndFreed(body), target, std::move(done));
}

void ProofService::PostStopProof(const std::string& proofText, tvo::Ref* target, Completion done) {
    cJSON* body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "kind", "stop");
    cJSON_AddStringToObject(body, "proof", proofText.c_str());
    post(printedAndFreed(body), target, std::move(done));
}

void ProofService::GetRoundProof(const std::string& db, const std::string& gameId, const std::string& player, int round,
                                 tvo::Ref* target, Completion done) {
    // Each part is encoded by itself, so a slash inside a name does not start a new segment:
    // player "a/b" and round 3 end the path in "/a%2Fb/3".
    const std::string path = "/v1/proofs/" + CloudRequestQueue::encode(db) + "/" + CloudRequestQueue::encode(gameId) +
                             "/" + CloudRequestQueue::encode(player) + "/" + std::to_string(round);
    CloudRequestQueue::getInstance()->submit(
        CloudRequestQueue::makeCall(Type::GET, path, "", true, target, std::move(done)));
}

std::string ProofService::proofOf(const CloudResponse& response) {
    // The status is checked first, so a "proof" member in a refusal's body is not taken for a
    // stored proof.
    return response.statusCode == 200 ? member(response, "proof") : "";
}

// Does not look at the status, so it works for a refusal of any code.
std::string ProofService::errorOf(const CloudResponse& response) { return member(response, "error"); }

}  // namespace tvo::cloud
