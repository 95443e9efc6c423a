// Top lists: save a score, read the best 100.
#include <chrono>
#include <cmath>

#include "server/ApiCall.h"

namespace svc {

void Api::saveScore(Call& call) {
    const std::string& list = call.segment(2);
    if (!validContainerName(list)) return call.fail(Failure::BadRequest, "invalid list name");
    const char* user = stringMember(call.body.get(), "user");
    const cJSON* score = cJSON_GetObjectItemCaseSensitive(call.body.get(), "score");
    if (!user || !cJSON_IsNumber(score) || !std::isfinite(score->valuedouble))
        return call.fail(Failure::BadRequest, "user and score needed");
    if (call.user.name != user) return call.fail(Failure::Forbidden, "a score is posted only for yourself");
    int64_t postedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    double kept = 0;
    Outcome o = m_store.saveScore(list, user, score->valuedouble, m_config.ascendingLists.count(list) > 0, postedUs,
                                  kept);
    if (o != Outcome::Ok) return call.fail(o);
    Json body = newObject();
    cJSON* scores = cJSON_AddArrayToObject(body.get(), "scores");
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "user", user);
    cJSON_AddNumberToObject(entry, "score", kept);
    cJSON_AddItemToArray(scores, entry);
    call.answer(body.get());
}

void Api::topScores(Call& call) {
    const std::string& list = call.segment(2);
    if (!validContainerName(list)) return call.fail(Failure::BadRequest, "invalid list name");
    std::vector<ScoreRow> rows;
    Outcome o = m_store.topScores(list, 100, rows);
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no scores in that list" : "");
    Json body = newObject();
    cJSON* scores = cJSON_AddArrayToObject(body.get(), "scores");
    for (const ScoreRow& r : rows) {
        cJSON* entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "user", r.user.c_str());
        cJSON_AddNumberToObject(entry, "score", r.score);
        cJSON_AddItemToArray(scores, entry);
    }
    call.answer(body.get());
}

}  // namespace svc
