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

    // What a refusal or a failure says, for telling the player what happened.
    std::string error;                 // the "error" member of the body ("" when none)
    long retryAfterSeconds = 0;        // the Retry-After header of a 429 or 503 (0 when none)
    bool timedOut = false;             // status 0 because no answer came in time
    bool clockSkew = false;            // 401 "clock skew": the request's time stamp was refused
    long long clockOffsetSeconds = 0;  // of a clock skew: the service's time minus the request's time stamp
    bool sessionEnded = false;         // 401 "not signed in" to a call that carried a session: it has ended
};

}  // namespace tvo::cloud
