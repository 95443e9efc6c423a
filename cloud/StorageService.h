// JSON documents in named collections. The service keeps one record per match, held by both players'
// collections; the client remembers the revision of each document it found and sends it with the next
// update of that document, so an update made from a stale read is refused (409).
#pragma once

#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class StorageService {
public:
    static StorageService* getInstance();
    // 200: stored; the response names the collection and the document id.
    void InsertJsonDocument(const std::string& db, const std::string& collection, const std::string& json,
                            tvo::Ref* target, Completion done);
    // 200 and the documents; 404 when the collection holds none.
    void FindAllDocuments(const std::string& db, const std::string& collection, tvo::Ref* target, Completion done);
    // 200 and the documents whose top-level member `key` is the string `value`; 404 when none.
    void FindDocumentByKeyValue(const std::string& db, const std::string& collection, const std::string& key,
                                const std::string& value, tvo::Ref* target, Completion done);
    // Each matching document replaced by `json`; 409 when the last find of it is stale.
    void UpdateDocumentByKeyValue(const std::string& db, const std::string& collection, const std::string& key,
                                  const std::string& value, const std::string& json, tvo::Ref* target, Completion done);
    // Removes the document from that collection only.
    void DeleteDocumentsById(const std::string& db, const std::string& collection, const std::string& docId,
                             tvo::Ref* target, Completion done);
};

}  // namespace tvo::cloud
