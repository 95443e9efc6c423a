/*
 * Builds match documents as JSON text and takes lists of documents apart again from the service's
 * replies. The builders edit a cJSON tree and print it without whitespace, so tests can compare
 * their text byte for byte with what the service hands back. The readers look under a reply's
 * "documents" array and keep its order, so an index means the same entry for ids, texts and
 * revisions.
 */
#include "server/ServiceFixture.h"

namespace servertest {

std::string matchDoc(const std::string& id, const std::string& user, const std::string& opp, const std::string& state,
                     const std::string& nextMove) {
    cJSON* d = cJSON_CreateObject();
    cJSON_AddStringToObject(d, "game_id", id.c_str());
    cJSON_AddStringToObject(d, "game_user", user.c_str());
    cJSON_AddStringToObject(d, "game_opp", opp.c_str());
    cJSON_AddStringToObject(d, "game_state", state.c_str());
    // With nextMove left empty the first-named player is to move: matchDoc("A", "alice", "bob")
    // gives game_next_move "alice".
    cJSON_AddStringToObject(d, "game_next_move", (nextMove.empty() ? user : nextMove).c_str());
    cJSON_AddStringToObject(d, "game_winner", "none");
    cJSON_AddStringToObject(d, "game_turn_count", "1");
    for (int n = 1; n <= 3; ++n) {
        cJSON_AddStringToObject(d, ("user_score_" + std::to_string(n)).c_str(), "0");
        cJSON_AddStringToObject(d, ("opp_score_" + std::to_string(n)).c_str(), "0");
        cJSON_AddStringToObject(d, ("detail_user_score" + std::to_string(n)).c_str(), "0;0;0;0;0;0");
        cJSON_AddStringToObject(d, ("detail_opp_score" + std::to_string(n)).c_str(), "0;0;0;0;0;0");
    }
    char* text = cJSON_PrintUnformatted(d);
    std::string out = text;
    cJSON_free(text);
    cJSON_Delete(d);
    return out;
}

std::string withMembers(const std::string& json, const std::vector<std::pair<std::string, std::string>>& members) {
    cJSON* d = cJSON_Parse(json.c_str());
    for (const auto& [name, value] : members) {
        // Replacing keeps the member's position, so the new text differs from the old one in the
        // value alone.
        if (cJSON_GetObjectItemCaseSensitive(d, name.c_str()))
            cJSON_ReplaceItemInObjectCaseSensitive(d, name.c_str(), cJSON_CreateString(value.c_str()));
        else
            cJSON_AddStringToObject(d, name.c_str(), value.c_str());
    }
    char* text = cJSON_PrintUnformatted(d);
    std::string out = text;
    cJSON_free(text);
    cJSON_Delete(d);
    return out;
}

namespace {
std::vector<std::string> documentField(const Reply& r, const char* name) {
    std::vector<std::string> out;
    const cJSON* docs = cJSON_GetObjectItemCaseSensitive(r.json(), "documents");
    // A reply without "documents", such as an error, gives an empty list instead of a null
    // dereference.
    for (const cJSON* d = docs ? docs->child : nullptr; d; d = d->next) out.push_back(jsonString(d, name));
    return out;
}
}  // namespace

std::vector<std::string> documentIds(const Reply& r) { return documentField(r, "id"); }
std::vector<std::string> documentTexts(const Reply& r) { return documentField(r, "json"); }

long documentRevision(const Reply& r, size_t index) {
    const cJSON* docs = cJSON_GetObjectItemCaseSensitive(r.json(), "documents");
    const cJSON* d = cJSON_GetArrayItem(docs, static_cast<int>(index));
    const cJSON* rev = cJSON_GetObjectItemCaseSensitive(d, "revision");
    // The cJSON getters pass null through, so a missing list, an index past the end and a
    // non-numeric revision all come out as -1.
    return cJSON_IsNumber(rev) ? static_cast<long>(rev->valuedouble) : -1;
}

std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace servertest
