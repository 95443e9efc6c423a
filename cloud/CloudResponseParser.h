// Turns the body of a cloud answer into the result lists of a CloudResponse. The body comes from the
// network: anything that is not the expected shape is skipped (an entry without its required
// members, a member of the wrong type), so a malformed answer gives empty lists, never a crash.
#pragma once

#include <string>
#include <vector>

#include "cloud/CloudResponse.h"

namespace tvo::cloud {

// What an answer carries besides the result lists.
struct CloudAnswerExtras {
    std::string token;                    // "token": a session token or a new device token
    long insertRevision = 0;              // "revision" of an insert
    std::vector<StoredDocument> updated;  // "updated": id and new revision of each document changed
};

class CloudResponseParser {
public:
    static void parse(const std::string& body, CloudResponse& out, CloudAnswerExtras& extras);
};

}  // namespace tvo::cloud
