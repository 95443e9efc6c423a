/*
 * Decides whether a caller may write into another player's games_ collection by totalling what
 * would name the caller once the write is done. Writes to other collections, and the owner's own,
 * pass before the store is read. Nothing is kept between calls: each check reads and parses the
 * whole collection again.
 */
#include "server/GuestQuota.h"

#include <vector>

#include "server/Json.h"

namespace svc {

namespace {

// A document naming the player in both members still counts once.
bool names(const cJSON* doc, const std::string& player) {
    for (const char* member : {"game_user", "game_opp"}) {
        const char* v = stringMember(doc, member);
        if (v && player == v) return true;
    }
    return false;
}

}  // namespace

Outcome checkGuestQuota(Store& store, const GuestQuota& quota, const std::string& db, const std::string& collection,
                        const std::string& caller, const GuestWrite& write, std::string& why) {
    const std::string prefix = "games_";
    if (collection.compare(0, prefix.size(), prefix) != 0) return Outcome::Ok;
    std::string owner = collection.substr(prefix.size());
    if (owner.empty() || owner == caller) return Outcome::Ok;
    std::vector<DocRow> docs;
    Outcome o = store.findAll(db, collection, owner, docs);
    if (o == Outcome::NotFound)
        docs.clear();
    else if (o != Outcome::Ok)
        return o;
    const bool update = write.key && write.value;
    // An insert starts with itself counted, so 200 documents already naming the caller make 201
    // and are refused at the default limit. An update starts from zero, because the loop counts
    // each document it replaces at its new size.
    size_t count = update ? 0 : 1, bytes = update ? 0 : write.bytes;
    for (const DocRow& d : docs) {
        Json doc(cJSON_ParseWithLength(d.json.data(), d.json.size()));
        if (!doc) continue;
        const char* current = update ? stringMember(doc.get(), write.key->c_str()) : nullptr;
        if (current && *write.value == current) {
            ++count;  // replaced by the update, which names the caller (or the write is refused anyway)
            bytes += write.bytes;
        } else if (names(doc.get(), caller)) {
            ++count;
            bytes += d.json.size();
        }
    }
    if (count > quota.documents || bytes > quota.bytes) {
        why = "this player's collection holds as much from you as it may (" + std::to_string(quota.documents) +
              " documents, " + std::to_string(quota.bytes / 1024) + " KiB)";
        return Outcome::Limited;
    }
    return Outcome::Ok;
}

}  // namespace svc
