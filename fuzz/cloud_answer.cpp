// The cloud client's answer parsing: the bytes are the body of an answer from the service. It is
// parsed into the result lists as every call parses it, the revisions of what it names are
// remembered, and each document in it is read as a match, as the match list reads them.
#include <cJSON.h>

#include "cloud/CloudResponse.h"
#include "cloud/CloudResponseParser.h"
#include "cloud/RevisionMemory.h"
#include "fuzz/FuzzSupport.h"
#include "online/MatchDocument.h"
#include "state/GameProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    const std::string body(reinterpret_cast<const char*>(data), size);
    tvo::cloud::CloudResponse response;
    response.statusCode = 200;
    response.body = body;
    tvo::cloud::CloudAnswerExtras extras;
    tvo::cloud::CloudResponseParser::parse(body, response, extras);

    tvo::cloud::RevisionMemory* revisions = tvo::cloud::RevisionMemory::getInstance();
    revisions->rememberFound("VUZORU", "games_ann", "game_id", "g1", response.documents);
    revisions->rememberAll("VUZORU", "games_bob", response.documents);
    revisions->rememberUpdated("VUZORU", extras.updated);
    if (!response.docId.empty())
        revisions->rememberInsert("VUZORU", response.collectionName, body, response.docId, extras.insertRevision);
    (void)revisions->revisionFor("VUZORU", "games_ann", "game_id", "g1");
    for (const tvo::cloud::StoredDocument& d : response.documents) {
        GameProperties record;
        (void)MatchDocument::toGameProperties(d.jsonDoc, "ann", record);
        if (cJSON* document = MatchDocument::parse(d.jsonDoc)) {
            (void)revisions->revisionFor("VUZORU", "games_bob", "game_id",
                                         MatchDocument::readString(document, "game_id"));
            cJSON_Delete(document);
        }
    }
    return 0;
}
