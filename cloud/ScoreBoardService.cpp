/*
 * Posts a score to a named top list or reads that list back, both as calls on the same path
 * through the shared request queue. Each method makes its call, hangs a `before` step on it that
 * writes the list name into the response, and submits it last. The caller gets the answer through
 * `done`.
 */
#include "cloud/ScoreBoardService.h"

#include <cJSON.h>

#include "cloud/CloudRequestQueue.h"

namespace tvo::cloud {

using Type = tvo::HttpRequest::Type;

namespace {

std::string listPath(const std::string& listName) { return "/v1/scores/" + CloudRequestQueue::encode(listName); }

// The answer names no list; the completion learns it from the call.
std::function<void(CloudResponse&, const CloudAnswerExtras&)> nameList(const std::string& listName) {
    // The lambda keeps its own copy of the name: the caller's reference may be gone by the time
    // the answer comes.
    return [listName](CloudResponse& response, const CloudAnswerExtras&) { response.listName = listName; };
}

}  // namespace

ScoreBoardService* ScoreBoardService::getInstance() {
    static ScoreBoardService instance;
    return &instance;
}

void ScoreBoardService::SaveUserScore(const std::string& listName, const std::string& userName, double score,
                                      tvo::Ref* target, Completion done) {
    cJSON* body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "user", userName.c_str());
    cJSON_AddNumberToObject(body, "score", score);
    char* printed = cJSON_PrintUnformatted(body);
    // cJSON returns null when it cannot allocate the text, and a std::string must not be built
    // from null.
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(body);
    auto call = CloudRequestQueue::makeCall(Type::POST, listPath(listName), text, true, target, std::move(done));
    call->before = nameList(listName);
    CloudRequestQueue::getInstance()->submit(call);
}

void ScoreBoardService::GetTopRankings(const std::string& listName, tvo::Ref* target, Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::GET, listPath(listName), "", true, target, std::move(done));
    call->before = nameList(listName);
    CloudRequestQueue::getInstance()->submit(call);
}

}  // namespace tvo::cloud
