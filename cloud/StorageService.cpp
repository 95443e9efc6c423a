/*
 * Turns each document operation into one HTTP call on the shared request queue and keeps
 * RevisionMemory in step with the answers. Inserts, finds and updates that answer 200 hand what
 * they learned to the memory in a `before` step; an update reads the memory back for its If-Match
 * header. So a find has to be answered before the update that relies on it is sent. Calls are
 * submitted last, once their hooks are set.
 */
#include "cloud/StorageService.h"

#include "cloud/CloudRequestQueue.h"
#include "cloud/RevisionMemory.h"

namespace tvo::cloud {

using Type = tvo::HttpRequest::Type;

namespace {

std::string collectionPath(const std::string& db, const std::string& collection) {
    return "/v1/db/" + CloudRequestQueue::encode(db) + "/" + CloudRequestQueue::encode(collection);
}

std::string findPath(const std::string& db, const std::string& collection, const std::string& key,
                     const std::string& value) {
    // Finds and updates share this path and differ only in the HTTP method. For db "main",
    // collection "games_ann", key "game_id" and value "7" it gives
    // /v1/db/main/games_ann/find?key=game_id&value=7.
    return collectionPath(db, collection) + "/find?key=" + CloudRequestQueue::encode(key) +
           "&value=" + CloudRequestQueue::encode(value);
}

}  // namespace

StorageService* StorageService::getInstance() {
    static StorageService instance;
    return &instance;
}

void StorageService::InsertJsonDocument(const std::string& db, const std::string& collection, const std::string& json,
                                        tvo::Ref* target, Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::POST, collectionPath(db, collection), json, true, target,
                                            std::move(done));
    // The hooks capture strings by value because they run after this method has returned. The
    // document text is kept as well, since the memory is given the inserted JSON along with its
    // new id and revision.
    call->before = [db, collection, json](CloudResponse& response, const CloudAnswerExtras& extras) {
        // Without an id there is nothing to file the revision under, so such an answer is passed
        // on but not remembered.
        if (response.statusCode == 200 && !response.docId.empty())
            RevisionMemory::getInstance()->rememberInsert(db, collection, json, response.docId, extras.insertRevision);
    };
    CloudRequestQueue::getInstance()->submit(call);
}

void StorageService::FindAllDocuments(const std::string& db, const std::string& collection, tvo::Ref* target,
                                      Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::GET, collectionPath(db, collection), "", true, target,
                                            std::move(done));
    call->before = [db, collection](CloudResponse& response, const CloudAnswerExtras&) {
        if (response.statusCode == 200) RevisionMemory::getInstance()->rememberAll(db, collection, response.documents);
    };
    CloudRequestQueue::getInstance()->submit(call);
}

void StorageService::FindDocumentByKeyValue(const std::string& db, const std::string& collection,
                                            const std::string& key, const std::string& value, tvo::Ref* target,
                                            Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::GET, findPath(db, collection, key, value), "", true, target,
                                            std::move(done));
    // Key and value are remembered with the documents because an update names its document by
    // them, not by id.
    call->before = [db, collection, key, value](CloudResponse& response, const CloudAnswerExtras&) {
        if (response.statusCode == 200)
            RevisionMemory::getInstance()->rememberFound(db, collection, key, value, response.documents);
    };
    CloudRequestQueue::getInstance()->submit(call);
}

void StorageService::UpdateDocumentByKeyValue(const std::string& db, const std::string& collection,
                                              const std::string& key, const std::string& value, const std::string& json,
                                              tvo::Ref* target, Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::PUT, findPath(db, collection, key, value), json, true, target,
                                            std::move(done));
    // Looked up when the call is sent, so it sees what the calls before it answered.
    call->headers = [db, collection, key, value]() {
        std::vector<std::string> lines;
        // A remembered revision of 12 gives the line "If-Match: 12". With none remembered the list
        // stays empty and the update goes out without a condition.
        if (auto revision = RevisionMemory::getInstance()->revisionFor(db, collection, key, value))
            lines.push_back("If-Match: " + std::to_string(*revision));
        return lines;
    };
    // Only a 200 changes the memory. After a 409 the old revision stays, so repeating the update
    // alone would send the same one again; the caller has to find the document afresh and make its
    // change on that.
    call->before = [db](CloudResponse& response, const CloudAnswerExtras& extras) {
        if (response.statusCode == 200) RevisionMemory::getInstance()->rememberUpdated(db, extras.updated);
    };
    CloudRequestQueue::getInstance()->submit(call);
}

void StorageService::DeleteDocumentsById(const std::string& db, const std::string& collection, const std::string& docId,
                                         tvo::Ref* target, Completion done) {
    // Located by id, so no If-Match is sent, and with no `before` step the revision memory stays
    // as it was.
    CloudRequestQueue::getInstance()->submit(CloudRequestQueue::makeCall(
        Type::DELETE, collectionPath(db, collection) + "/docs/" + CloudRequestQueue::encode(docId), "", true, target,
        std::move(done)));
}

}  // namespace tvo::cloud
