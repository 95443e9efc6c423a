/*
 * Remembers the last known revision of documents, so that an update can say which one it builds
 * on. Answers fill three maps: document id to revision, a search to the single id it found, and a
 * match's game id to its document id. revisionFor goes from a key and value to an id, then to the
 * revision. The maps hold for one service address; keepBounded empties them when that changes or
 * one grows too large.
 */
#include "cloud/RevisionMemory.h"

#include <cJSON.h>

#include "cloud/CloudAPI.h"
#include "online/readJsonString.h"

namespace tvo::cloud {

RevisionMemory* RevisionMemory::getInstance() {
    static RevisionMemory memory;
    return &memory;
}

// rfind with position 0 tests the prefix only: "games_a" matches, "old_games_a" does not.
bool RevisionMemory::isMatchCollection(const std::string& collection) { return collection.rfind("games_", 0) == 0; }

void RevisionMemory::keepBounded() {
    // Runs before entries are added, so one large answer can pass the limit until the next call.
    // The maps are emptied together because their entries refer to each other by document id.
    if (m_service != CloudAPI::baseUrl() || m_revisions.size() > kMaxEntries || m_located.size() > kMaxEntries ||
        m_matches.size() > kMaxEntries) {
        clear();
        m_service = CloudAPI::baseUrl();
    }
}

// Relies on the caller having run keepBounded. A document with an empty game id is not recorded.
void RevisionMemory::rememberMatch(const std::string& db, const std::string& collection, const std::string& json,
                                   const std::string& docId) {
    if (!isMatchCollection(collection)) return;
    cJSON* doc = cJSON_ParseWithLength(json.data(), json.size());
    const std::string gameId = readJsonString(doc, "game_id");
    cJSON_Delete(doc);
    if (!gameId.empty()) m_matches[{db, gameId}] = docId;
}

void RevisionMemory::rememberFound(const std::string& db, const std::string& collection, const std::string& key,
                                   const std::string& value, const std::vector<StoredDocument>& documents) {
    keepBounded();
    // Revisions are kept for each document found, even when the search itself is too ambiguous to
    // remember.
    for (const StoredDocument& doc : documents) m_revisions[{db, doc.docId}] = doc.revision;
    // Several documents under one key and value have no single revision to send.
    if (documents.size() == 1) {
        m_located[{db, collection, key, value}] = documents.front().docId;
        if (key == "game_id" && isMatchCollection(collection)) m_matches[{db, value}] = documents.front().docId;
    } else {
        // Also reached when nothing was found; an older entry would still point this search at a
        // single document.
        m_located.erase({db, collection, key, value});
    }
}

void RevisionMemory::rememberAll(const std::string& db, const std::string& collection,
                                 const std::vector<StoredDocument>& documents) {
    keepBounded();
    for (const StoredDocument& doc : documents) {
        m_revisions[{db, doc.docId}] = doc.revision;
        rememberMatch(db, collection, doc.jsonDoc, doc.docId);
    }
}

void RevisionMemory::rememberInsert(const std::string& db, const std::string& collection, const std::string& json,
                                    const std::string& docId, long revision) {
    keepBounded();
    m_revisions[{db, docId}] = revision;
    rememberMatch(db, collection, json, docId);
}

void RevisionMemory::rememberUpdated(const std::string& db, const std::vector<StoredDocument>& updated) {
    keepBounded();
    for (const StoredDocument& doc : updated) {
        auto it = m_revisions.find({db, doc.docId});
        // Only revisions already known are replaced; an id not seen before is not added.
        if (it != m_revisions.end()) it->second = doc.revision;
    }
}

// If a search for game_id "g7" found document "12" at revision 3, this gives 3, and 4 once
// rememberUpdated has reported that. No value means that no revision is known, which differs from
// a known revision of 0.
std::optional<long> RevisionMemory::revisionFor(const std::string& db, const std::string& collection,
                                                const std::string& key, const std::string& value) const {
    // This method is const and cannot run keepBounded, so it checks for itself that the maps
    // belong to the current service.
    if (m_service != CloudAPI::baseUrl()) return std::nullopt;
    std::string docId;
    auto located = m_located.find({db, collection, key, value});
    if (located != m_located.end()) {
        // An exact earlier search wins; the game id is the fallback for matches learnt from a
        // listing or an insert.
        docId = located->second;
    } else if (key == "game_id" && isMatchCollection(collection)) {
        auto match = m_matches.find({db, value});
        if (match == m_matches.end()) return std::nullopt;
        docId = match->second;
    } else {
        return std::nullopt;
    }
    auto revision = m_revisions.find({db, docId});
    if (revision == m_revisions.end()) return std::nullopt;
    return revision->second;
}

// Leaves m_service alone; keepBounded sets it after calling this.
void RevisionMemory::clear() {
    m_revisions.clear();
    m_located.clear();
    m_matches.clear();
}

}  // namespace tvo::cloud
