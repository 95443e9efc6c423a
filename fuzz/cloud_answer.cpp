// The cloud client's answer parsing: the bytes are the body of an answer from the service. It is
// parsed into the result lists as every call parses it, the revisions of what it names are
// remembered, and each document in it is read as a match, as the match list reads them.
// Property: what was parsed, written back as an answer of the protocol, parses to the same lists (a
// member read from the wrong name, a list dropped or a value changed on the way would differ).
#include <cJSON.h>

#include <string>

#include "cloud/CloudResponse.h"
#include "cloud/CloudResponseParser.h"
#include "cloud/RevisionMemory.h"
#include "fuzz/FuzzSupport.h"
#include "online/MatchDocument.h"
#include "state/GameProperties.h"

namespace {

using tvo::cloud::CloudAnswerExtras;
using tvo::cloud::CloudResponse;

// The text is handed over as a C string, so it would end at a zero byte. cJSON copies both the
// name and the text, which lets callers pass temporaries.
void addText(cJSON* object, const char* name, const std::string& text) {
    cJSON_AddStringToObject(object, name, text.c_str());
}

// One array member per list, with one object per entry, whose members the caller's fill writes. An
// empty list still gives an empty array under its name. Each item passes to the array and the
// array to root, so nothing here is freed separately.
template <typename List, typename Fill>
void addList(cJSON* root, const char* name, const List& list, Fill fill) {
    cJSON* array = cJSON_AddArrayToObject(root, name);
    for (const auto& entry : list) {
        cJSON* item = cJSON_CreateObject();
        fill(item, entry);
        cJSON_AddItemToArray(array, item);
    }
}

// The parsed answer as the service would write it.
std::string written(const CloudResponse& r, const CloudAnswerExtras& x) {
    // Root owns every node added below, and the single cJSON_Delete at the end frees the whole
    // tree. The member names used here must match those the parser reads, or checkSameAnswer
    // reports a difference.
    cJSON* root = cJSON_CreateObject();
    addList(root, "users", r.users, [](cJSON* o, const auto& u) {
        addText(o, "name", u.userName);
        addText(o, "email", u.email);
    });
    addList(root, "documents", r.documents, [](cJSON* o, const auto& d) {
        addText(o, "id", d.docId);
        // cJSON holds numbers as double, which is exact for whole numbers up to 2^53.
        cJSON_AddNumberToObject(o, "revision", double(d.revision));
        // The document goes in as a string, not as a nested object: its quotes are escaped and the
        // parser gets the same text back, spacing included, for the comparison.
        addText(o, "json", d.jsonDoc);
    });
    // The three insert members are written together as soon as one of the two names is set. With
    // docId "g1" and no collection, "collection" is written as an empty text. With neither, the
    // revision is left out too, and checkSameAnswer then does not compare it.
    if (!r.collectionName.empty() || !r.docId.empty()) {
        addText(root, "collection", r.collectionName);
        addText(root, "id", r.docId);
        cJSON_AddNumberToObject(root, "revision", double(x.insertRevision));
    }
    addList(root, "updated", x.updated, [](cJSON* o, const auto& d) {
        addText(o, "id", d.docId);
        cJSON_AddNumberToObject(o, "revision", double(d.revision));
    });
    addList(root, "scores", r.rankings, [](cJSON* o, const auto& e) {
        addText(o, "user", e.userName);
        cJSON_AddNumberToObject(o, "score", e.score);
    });
    addList(root, "notifications", r.notifications, [](cJSON* o, const auto& n) {
        addText(o, "user", n.userName);
        addText(o, "message", n.message);
        addText(o, "type", n.type);
        addText(o, "token", n.deviceToken);
    });
    addList(root, "messages", r.messages, [](cJSON* o, const auto& m) {
        addText(o, "id", m.id);
        // The object is attached when it is made, so a message without payload entries still
        // carries an empty "payload".
        cJSON* payload = cJSON_AddObjectToObject(o, "payload");
        for (const auto& [name, value] : m.payload)
            cJSON_AddItemToObject(payload, name.c_str(), cJSON_CreateString(value.c_str()));
    });
    // An empty token is left out but still compared afterwards, so an answer without this member
    // has to parse to an empty token.
    if (!x.token.empty()) addText(root, "token", x.token);
    // Printing returns null on failure, which becomes an empty answer. The buffer comes from
    // cJSON's allocator, so it is copied into the string and then given back with cJSON_free.
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

// Compares the first parse (a, ax) with the second (b, bx). Entries are matched by position, so a
// changed order counts as a difference. Each size check stands before its loop because the loop
// indexes b with a's count. The status code and the body are not compared.
void checkSameAnswer(const CloudResponse& a, const CloudAnswerExtras& ax, const CloudResponse& b,
                     const CloudAnswerExtras& bx) {
    FUZZ_CHECK(a.users.size() == b.users.size(), "users read back as another count");
    for (size_t i = 0; i < a.users.size(); ++i)
        FUZZ_CHECK(a.users[i].userName == b.users[i].userName && a.users[i].email == b.users[i].email,
                   "a user read back otherwise");
    FUZZ_CHECK(a.documents.size() == b.documents.size(), "documents read back as another count");
    for (size_t i = 0; i < a.documents.size(); ++i)
        FUZZ_CHECK(a.documents[i].docId == b.documents[i].docId && a.documents[i].revision == b.documents[i].revision &&
                       a.documents[i].jsonDoc == b.documents[i].jsonDoc,
                   "a document read back otherwise");
    FUZZ_CHECK(a.collectionName == b.collectionName && a.docId == b.docId, "an insert read back otherwise");
    // Same condition as in written(): without a name the revision was never written and cannot
    // come back.
    if (!a.docId.empty() || !a.collectionName.empty())
        FUZZ_CHECK(ax.insertRevision == bx.insertRevision, "an insert revision read back otherwise");
    FUZZ_CHECK(ax.updated.size() == bx.updated.size(), "updates read back as another count");
    for (size_t i = 0; i < ax.updated.size(); ++i)
        FUZZ_CHECK(ax.updated[i].docId == bx.updated[i].docId && ax.updated[i].revision == bx.updated[i].revision,
                   "an update read back otherwise");
    FUZZ_CHECK(a.rankings.size() == b.rankings.size(), "scores read back as another count");
    // Scores are compared exactly, with no tolerance, so they must survive being printed as text
    // and parsed again.
    for (size_t i = 0; i < a.rankings.size(); ++i)
        FUZZ_CHECK(a.rankings[i].userName == b.rankings[i].userName && a.rankings[i].score == b.rankings[i].score,
                   "a score read back otherwise");
    FUZZ_CHECK(a.notifications.size() == b.notifications.size(), "notifications read back as another count");
    for (size_t i = 0; i < a.notifications.size(); ++i) {
        const auto &n = a.notifications[i], &m = b.notifications[i];
        FUZZ_CHECK(n.userName == m.userName && n.message == m.message && n.type == m.type &&
                       n.deviceToken == m.deviceToken,
                   "a notification read back otherwise");
    }
    FUZZ_CHECK(a.messages.size() == b.messages.size(), "messages read back as another count");
    for (size_t i = 0; i < a.messages.size(); ++i)
        FUZZ_CHECK(a.messages[i].id == b.messages[i].id && a.messages[i].payload == b.messages[i].payload,
                   "a message read back otherwise");
    FUZZ_CHECK(ax.token == bx.token, "the token read back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    const std::string body(reinterpret_cast<const char*>(data), size);
    tvo::cloud::CloudResponse response;
    // No transfer takes place here, so the status and the body are filled in by hand before
    // parsing.
    response.statusCode = 200;
    response.body = body;
    tvo::cloud::CloudAnswerExtras extras;
    // The result is spread over two objects, the lists in response and the insert revision,
    // updates and token in extras. Both are needed to write the answer again.
    tvo::cloud::CloudResponseParser::parse(body, response, extras);
    {
        // The second text is not compared with the body, which may differ in spacing, member order
        // or members the parser does not read. Only the two parsed results have to agree.
        const std::string again = written(response, extras);
        tvo::cloud::CloudResponse reread;
        tvo::cloud::CloudAnswerExtras rereadExtras;
        tvo::cloud::CloudResponseParser::parse(again, reread, rereadExtras);
        checkSameAnswer(response, extras, reread, rereadExtras);
    }

    // The memory is a shared instance that nothing in this function empties, so an input may meet
    // revisions kept from earlier ones.
    tvo::cloud::RevisionMemory* revisions = tvo::cloud::RevisionMemory::getInstance();
    // The same documents are remembered in two ways, for games_ann together with a field and its
    // value and for games_bob without, and both are looked up again below.
    revisions->rememberFound("VUZORU", "games_ann", "game_id", "g1", response.documents);
    revisions->rememberAll("VUZORU", "games_bob", response.documents);
    revisions->rememberUpdated("VUZORU", extras.updated);
    // An insert is remembered only when the answer names a document; the collection name may still
    // be empty here.
    if (!response.docId.empty())
        revisions->rememberInsert("VUZORU", response.collectionName, body, response.docId, extras.insertRevision);
    (void)revisions->revisionFor("VUZORU", "games_ann", "game_id", "g1");
    // The document texts come from the input and need not be matches, so a refused conversion is
    // no failure and its result is dropped.
    for (const tvo::cloud::StoredDocument& d : response.documents) {
        GameProperties record;
        (void)MatchDocument::toGameProperties(d.jsonDoc, "ann", record);
        // Null means the text is not a document, and the lookup is skipped. Otherwise the tree
        // belongs to this block and must live until game_id has been read from it.
        if (cJSON* document = MatchDocument::parse(d.jsonDoc)) {
            (void)revisions->revisionFor("VUZORU", "games_bob", "game_id",
                                         MatchDocument::readString(document, "game_id"));
            cJSON_Delete(document);
        }
    }
    return 0;
}
