// Documents: insert, find all, find by key, update by key, delete by id.
#include <cstdlib>

#include "server/ApiCall.h"
#include "server/GuestQuota.h"
#include "server/InputRules.h"
#include "server/Log.h"
#include "server/Text.h"

namespace svc {

namespace {

// The handlers share one course: helpers check the path, query and body, writes ask the guest
// quota, and one store call does the work with the caller's name, so the store decides who may see
// or change what. Helpers that return false have already answered, so a handler then just returns.
// Collections starting with "games_" hold matches and get an extra check and their own wording.
// signedFindByKey differs in that it also settles nonce and session, which otherwise is done by
// admit.
constexpr size_t kMaxKey = 256;
constexpr size_t kMaxValue = 4096;

// The database and collection of a /v1/db/{db}/{collection}... path; answers 400 when invalid.
bool place(Api::Call& call) {
    if (!validContainerName(call.segment(2)) || !validContainerName(call.segment(3))) {
        call.fail(Failure::BadRequest, "invalid database or collection name");
        return false;
    }
    return true;
}

// The key and value of a find; answers 400 when missing or invalid.
bool keyValue(Api::Call& call, const std::string*& key, const std::string*& value) {
    // Both pointers lead into the parsed request and are valid as long as it is. The callers leave
    // them unset until this has run.
    key = queryValue(call.request.parsed, "key");
    value = queryValue(call.request.parsed, "value");
    // An empty value may be searched for, an empty key may not. Sizes are in bytes and are tested
    // before the text is scanned as UTF-8.
    if (!key || !value || key->empty() || key->size() > kMaxKey || value->size() > kMaxValue || !validUtf8(*key) ||
        !validUtf8(*value)) {
        call.fail(Failure::BadRequest, "key and value needed");
        return false;
    }
    return true;
}

// Each document goes out as a string under "json", not as a nested object, so its text reaches the
// client as stored. The caller owns the returned tree and wraps it in a Json at once.
cJSON* documentsJson(const std::vector<DocRow>& docs) {
    cJSON* body = cJSON_CreateObject();
    cJSON* list = cJSON_AddArrayToObject(body, "documents");
    for (const DocRow& d : docs) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "id", d.id.c_str());
        cJSON_AddNumberToObject(item, "revision", static_cast<double>(d.revision));
        cJSON_AddStringToObject(item, "json", d.json.c_str());
        cJSON_AddItemToArray(list, item);
    }
    return body;
}

// A document for a match collection whose members the game and the service read alike: no object in it
// names a member twice (the service reads the first "game_id", the game's reader another).
bool readsAlike(Api::Call& call) {
    // rfind with position 0 is a test for a prefix: "games_x" matches, "my_games_x" does not.
    // Documents of other collections may repeat a name.
    if (call.segment(3).rfind("games_", 0) != 0 || !hasDuplicateMembers(call.body.get())) return true;
    call.fail(Failure::Invalid, "a member name appears twice in one object");
    return false;
}

// One Forbidden outcome, two wordings: outside the match collections the caller is told that the
// collection does not exist.
const char* forbiddenText(const std::string& collection) {
    return collection.rfind("games_", 0) == 0 ? "not your collection" : "no such collection";
}

}  // namespace

void Api::insertDocument(Call& call) {
    // The || stops at the first failure, so the call is answered once even if both checks would
    // fail.
    if (!place(call) || !readsAlike(call)) return;
    std::string why;
    // Asked before the insert, so a guest over the quota stores nothing. Here just the body
    // counts; an update passes its key and value as well.
    Outcome room = checkGuestQuota(m_store, m_config.guestQuota, call.segment(2), call.segment(3), call.user.name,
                                   {call.request.body.size()}, why);
    // Limited is about stored data here, not about the rate of calls, so it is answered as
    // forbidden with the reason and no waiting time.
    if (room == Outcome::Limited) return call.fail(Failure::Forbidden, why);
    if (room != Outcome::Ok) return call.fail(room);
    DocRow row;
    std::string refusal;
    // The store gets the raw text and its parsed tree, and fills in refusal for an Illegal
    // outcome.
    Outcome o = m_store.insertDocument(call.segment(2), call.segment(3), call.request.body, call.body.get(),
                                       call.user.name, row, &refusal);
    if (o == Outcome::Illegal) return call.fail(Failure::Unprocessable, refusal);
    if (o == Outcome::Conflict) return call.fail(Failure::Conflict, "match id taken by another match");
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    if (o != Outcome::Ok) return call.fail(o);
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "collection", call.segment(3).c_str());
    cJSON_AddStringToObject(body.get(), "id", row.id.c_str());
    // A client can send this number back as If-Match when it updates the document.
    cJSON_AddNumberToObject(body.get(), "revision", static_cast<double>(row.revision));
    call.answer(body.get());
}

void Api::findAll(Call& call) {
    if (!place(call)) return;
    std::vector<DocRow> docs;
    Outcome o = m_store.findAll(call.segment(2), call.segment(3), call.user.name, docs);
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no documents" : "");
    // The Json takes over the tree and frees it on return.
    Json body(documentsJson(docs));
    call.answer(body.get());
}

// Also the last step of signedFindByKey's general way, once admit has let the call in.
void Api::findByKey(Call& call) {
    const std::string *key, *value;
    if (!place(call) || !keyValue(call, key, value)) return;
    std::vector<DocRow> docs;
    Outcome o = m_store.findByKey(call.segment(2), call.segment(3), *key, *value, call.user.name, docs);
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no matching document" : "");
    Json body(documentsJson(docs));
    call.answer(body.get());
}

// The common find, a read the game makes for every match it shows, in one store operation with its
// nonce and session. Anything out of the ordinary (no session token, an invalid name, key or value)
// takes the general way, so it is answered exactly as any other call.
void Api::signedFindByKey(Call& call, int64_t nonceExpires) {
    const std::string* auth = call.request.header("authorization");
    const std::string prefix = "Bearer ";
    const std::string* key = queryValue(call.request.parsed, "key");
    const std::string* value = queryValue(call.request.parsed, "value");
    // The same limits as in place and keyValue, tested without answering, because on the general
    // way admit must have its say before a bad name or key is reported. A change to one of those
    // limits belongs here too.
    bool usual = auth && auth->compare(0, prefix.size(), prefix) == 0 && isHex(auth->substr(prefix.size()), 64) &&
                 validContainerName(call.segment(2)) && validContainerName(call.segment(3)) && key && value &&
                 !key->empty() && key->size() <= kMaxKey && value->size() <= kMaxValue && validUtf8(*key) &&
                 validUtf8(*value);
    if (!usual) {
        // findByKey repeats the checks and this time answers what is wrong.
        if (admit(call, true, nonceExpires)) findByKey(call);
        return;
    }
    Store::SignedCall signedCall;
    std::vector<DocRow> docs;
    // The nonce header is used without a test, so this may be called only for a request that
    // carries it. substr skips the 7 characters of "Bearer " and the session is looked up by the
    // token's hash.
    Outcome o = m_store.signedFindByKey(*call.request.header("x-torvalo-nonce"), nonceExpires,
                                        sha256Hex(auth->substr(prefix.size())), unixNow(), call.segment(2),
                                        call.segment(3), *key, *value, signedCall, docs);
    // A store failure is answered before the flags are read, so that it is not taken for a replay
    // or a missing session.
    if (o == Outcome::Internal) return call.fail(o);
    if (!signedCall.fresh) {
        logLine("refused %s request: replayed", call.request.method.c_str());
        return call.fail(Failure::BadSignature);
    }
    if (!signedCall.signedIn) return call.fail(Failure::NotSignedIn);
    // admit did not run on this way, so the user has to be set here.
    call.user = signedCall.user;
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no matching document" : "");
    Json body(documentsJson(docs));
    call.answer(body.get());
}

void Api::updateByKey(Call& call) {
    const std::string *key, *value;
    if (!place(call) || !keyValue(call, key, value) || !readsAlike(call)) return;
    // Stays empty without the header, and the update then carries no condition on the revision.
    std::optional<int64_t> ifMatch;
    if (const std::string* header = call.request.header("if-match")) {
        std::string text = *header;
        // Accepts "7" with or without its quotes. The size test keeps a lone quote from counting
        // as both ends, which would make size() - 2 wrap around.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        char* end = nullptr;
        long long revision = std::strtoll(text.c_str(), &end, 10);
        // Refuses an empty text, trailing characters and negative numbers, and so also * and weak
        // tags such as W/"7".
        if (text.empty() || *end != '\0' || revision < 0) return call.fail(Failure::BadRequest, "invalid If-Match");
        ifMatch = revision;
    }
    std::string why;
    // The key and value are passed along with the body's size, unlike in an insert.
    Outcome room = checkGuestQuota(m_store, m_config.guestQuota, call.segment(2), call.segment(3), call.user.name,
                                   {call.request.body.size(), key, value}, why);
    if (room == Outcome::Limited) return call.fail(Failure::Forbidden, why);
    if (room != Outcome::Ok) return call.fail(room);
    std::vector<DocRow> updated;
    std::string refusal;
    Outcome o = m_store.updateByKey(call.segment(2), call.segment(3), *key, *value, call.request.body, call.body.get(),
                                    call.user.name, ifMatch, updated, &refusal);
    if (o == Outcome::Illegal) return call.fail(Failure::Unprocessable, refusal);
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    // For an update, Invalid means that the new body would change what identifies the match.
    if (o == Outcome::Invalid) return call.fail(Failure::BadRequest, "a match keeps its game_id and players");
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no matching document" : "");
    Json body = newObject();
    cJSON* list = cJSON_AddArrayToObject(body.get(), "updated");
    // One key and value may match several documents, so the answer is a list, with ids and new
    // revisions but not the texts.
    for (const DocRow& d : updated) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "id", d.id.c_str());
        cJSON_AddNumberToObject(item, "revision", static_cast<double>(d.revision));
        cJSON_AddItemToArray(list, item);
    }
    call.answer(body.get());
}

void Api::deleteDocument(Call& call) {
    if (!place(call)) return;
    // The id is segment 5. Database and collection go with it, so an id is looked for just in the
    // collection the path names.
    Outcome o = m_store.deleteDocument(call.segment(2), call.segment(3), call.segment(5), call.user.name);
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, forbiddenText(call.segment(3)));
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no such document in that collection" : "");
    Json body = newObject();
    call.answer(body.get());
}

}  // namespace svc
