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
    double posted = score->valuedouble;
    if (!scoreBacked(call, list, posted)) return;
    int64_t postedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    double kept = 0;
    Outcome o = m_store.saveScore(list, user, posted, m_config.ascendingLists.count(list) > 0, postedUs, kept);
    if (o != Outcome::Ok) return call.fail(o);
    Json body = newObject();
    cJSON* scores = cJSON_AddArrayToObject(body.get(), "scores");
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "user", user);
    cJSON_AddNumberToObject(entry, "score", kept);
    cJSON_AddItemToArray(scores, entry);
    call.answer(body.get());
}

// With a referee every list holds proven results only: "fastest_pitstop" a time no better than the
// caller's best verified finished stop or round, "best_match_avg" the average of a match whose three
// rounds of the caller are verified (the service's own figure replaces the posted one), "matches_won" a
// count no higher than the matches the store shows the caller won (see ProofStore::matchesWon). Other
// lists take no posts. False (answered 422) when the score is not backed.
bool Api::scoreBacked(Call& call, const std::string& list, double& score) {
    if (!m_proofs || !m_referee) return true;
    auto refuse = [&call](const std::string& why) {
        call.fail(Failure::Unprocessable, why);
        return false;
    };
    if (list == "fastest_pitstop") {
        double best = 0;
        Outcome o = m_proofs->fastestTime(call.user.name, best);
        if (o == Outcome::NotFound) return refuse("no verified pit stop backs that time");
        if (o != Outcome::Ok) return refuse("cannot check the time now");
        // The texts are printed to the microsecond; the posted float may sit just under them.
        if (score + 1e-5 < best) return refuse("no verified pit stop is that fast");
        return true;
    }
    if (list == "best_match_avg") {
        double average = 0;
        Outcome o = m_proofs->provenAverage(call.user.name, score, average);
        if (o != Outcome::Ok) return refuse("no verified match of yours has that average");
        score = average;
        return true;
    }
    if (list == "matches_won") {
        int64_t won = 0;
        if (m_proofs->matchesWon(call.user.name, won) != Outcome::Ok) return refuse("cannot count your wins now");
        if (score < 0 || score > double(won)) return refuse("you have won " + std::to_string(won) + " matches");
        return true;
    }
    return refuse("only proven lists take scores");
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
