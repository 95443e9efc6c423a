// What a cloud call hands to its completion: the HTTP status, the body text and the result lists parsed
// from it. Lists a call does not produce stay empty; an unreachable service gives status 0.
#pragma once

#include <string>
#include <vector>

namespace tvo::cloud {

struct UserRecord {
    std::string userName;
    std::string email;  // empty unless the record is the caller's own
};

struct StoredDocument {
    std::string jsonDoc;  // the document's JSON text exactly as stored
    std::string docId;
    long revision = 0;
};

struct RankEntry {
    std::string userName;
    double score = 0.0;
};

struct PushRecord {
    std::string userName, message, type, deviceToken;
};

struct PushMessage {  // a message fetched by a device
    std::string id;
    std::vector<std::pair<std::string, std::string>> payload;  // in the order sent
};

struct CloudResponse {
    long statusCode = 0;
    std::string body;
    std::vector<UserRecord> users;
    std::vector<StoredDocument> documents;
    std::string collectionName;  // of an insert
    std::string docId;           // of an insert
    std::vector<RankEntry> rankings;
    std::string listName;  // of a top-list call: the list it was about
    std::vector<PushRecord> notifications;
    std::vector<PushMessage> messages;
    std::string deviceToken;  // of a new device registration id
};

}  // namespace tvo::cloud
