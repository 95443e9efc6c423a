// The revision of each stored document this client has found, so that an update carries the revision
// it was made from (If-Match) and the service can refuse an update made from a stale read (409).
//
// Revisions are kept per (database, document id). An update is located by key and value, so the
// documents found by key and value are remembered under that key and value too. A match (a document
// with "game_id" in a "games_" collection) is one record held by both players' collections with one
// id, so for key "game_id" in a "games_" collection the id found through either collection serves:
// a turn is read from the player's own collection and written into both. Revisions belong to the
// service they came from: a change of the service address forgets them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cloud/CloudResponse.h"

namespace tvo::cloud {

class RevisionMemory {
public:
    static RevisionMemory* getInstance();

    void rememberFound(const std::string& db, const std::string& collection, const std::string& key,
                       const std::string& value, const std::vector<StoredDocument>& documents);
    void rememberAll(const std::string& db, const std::string& collection,
                     const std::vector<StoredDocument>& documents);
    void rememberInsert(const std::string& db, const std::string& collection, const std::string& json,
                        const std::string& docId, long revision);
    void rememberUpdated(const std::string& db, const std::vector<StoredDocument>& updated);
    // The revision to send with an update located by key and value; none when the document was not
    // found by this client (the update then goes without one).
    std::optional<long> revisionFor(const std::string& db, const std::string& collection, const std::string& key,
                                    const std::string& value) const;
    void clear();

    // Beyond this many remembered documents the memory starts afresh.
    static constexpr size_t kMaxEntries = 4096;

private:
    RevisionMemory() = default;
    static bool isMatchCollection(const std::string& collection);
    void rememberMatch(const std::string& db, const std::string& collection, const std::string& json,
                       const std::string& docId);
    // Starts afresh when the service address changed or too much is remembered.
    void keepBounded();

    std::string m_service;                                            // the address the revisions came from
    std::map<std::pair<std::string, std::string>, long> m_revisions;  // (db, id) -> revision
    std::map<std::tuple<std::string, std::string, std::string, std::string>, std::string> m_located;
    std::map<std::pair<std::string, std::string>, std::string> m_matches;  // (db, game_id) -> id
};

}  // namespace tvo::cloud
