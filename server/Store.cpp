/*
 * Runs the service's SQL for accounts, sessions, nonces, rate limits, documents, top lists and
 * push messages. A public method hands a body to m_db.read or m_db.write, and a failed status
 * there turns into Outcome::Internal whatever the body had decided. A document's text is stored
 * once in records, links place it in one or more collections, and doc_keys holds hashes of its
 * string members for each link. Inserts, updates and deletes must therefore change all three
 * tables in one transaction, while finds go from a hash through the link to the record and then
 * compare the real text.
 */
#include "server/Store.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>

#include "server/Json.h"

namespace svc {

namespace {

constexpr const char* kGamesPrefix = "games_";
// Where queueMessage announces the device ids it queued for.
constexpr const char* kPushChannel = "torvalo_push";

bool ok(SqlStatus s) { return s == SqlStatus::Ok; }

Outcome fromStatus(SqlStatus s) { return s == SqlStatus::Ok ? Outcome::Ok : Outcome::Internal; }

// The player who owns a "games_<name>" collection; empty for any other collection.
std::string ownerOf(const std::string& collection) {
    // "games_anna" gives "anna". The bare prefix "games_" gives an empty name, just as
    // "other_anna" does, and callers treat an empty owner as a refusal.
    size_t n = std::strlen(kGamesPrefix);
    if (collection.size() <= n || collection.compare(0, n, kGamesPrefix) != 0) return {};
    return collection.substr(n);
}

// The two names in a document, which may stand in either order. low() and high() sort them, so
// anna against zoe and zoe against anna both store pa = "anna" and pb = "zoe" and compare as the
// same pair. holds() refuses an empty name, so a missing member matches nobody.
struct Players {
    std::string user, opp;  // "game_user" and "game_opp" ("" when missing)
    bool holds(const std::string& name) const { return !name.empty() && (user == name || opp == name); }
    std::string low() const { return std::min(user, opp); }
    std::string high() const { return std::max(user, opp); }
};

Players playersOf(const cJSON* doc) {
    Players p;
    if (const char* u = stringMember(doc, "game_user")) p.user = u;
    if (const char* o = stringMember(doc, "game_opp")) p.opp = o;
    return p;
}

// Who may write a document into "games_<owner>": the owner, or the other player the document names
// (its "game_user" and "game_opp" hold both the caller and the owner). A match must name its owner
// even when the owner writes it.
bool allowedWriter(const cJSON* doc, bool isMatch, const std::string& caller, const std::string& owner) {
    // In games_anna, bob may write a document naming bob and anna, but not one naming bob and
    // carl, and carl may not write the first one. The owner may store a document without players
    // as long as it is not a match.
    Players p = playersOf(doc);
    if (caller == owner) return !isMatch || p.holds(owner);
    return p.holds(caller) && p.holds(owner);
}

// Hashes the four fields to 8 bytes with libsodium's generic hash. The stored doc_keys rows depend
// on the field order, the separators and the digest size, so after a change to any of them the
// finds would no longer hit the rows already written.
int64_t hashKeyImpl(const std::string& db, const std::string& collection, const char* name, const char* value) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 8);
    auto feed = [&](const char* text, size_t size) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text), size);
        // The zero byte marks where a field ends. Without it the name "ab" with value "c" and the
        // name "a" with value "bc" would feed the same bytes and get the same hash.
        const unsigned char zero = 0;
        crypto_generichash_update(&state, &zero, 1);
    };
    feed(db.data(), db.size());
    feed(collection.data(), collection.size());
    feed(name, std::strlen(name));
    feed(value, std::strlen(value));
    unsigned char out[8];
    crypto_generichash_final(&state, out, sizeof out);
    uint64_t v = 0;
    // Builds the number with the first byte highest, so the result does not depend on the
    // machine's byte order: six zero bytes followed by 1 and 2 give 258. The cast keeps the bits,
    // so about half of the hashes are negative.
    for (unsigned char byte : out) v = (v << 8) | byte;
    return static_cast<int64_t>(v);
}

// One hash per top-level string member (the first member of each name, as a find reads it).
std::vector<int64_t> keyHashes(const std::string& db, const std::string& collection, const cJSON* doc) {
    std::vector<int64_t> hashes;
    std::set<std::string> seen;
    for (const cJSON* child = doc->child; child; child = child->next) {
        // The name is marked as seen before the type is checked, so {"a":1,"a":"x"} yields no hash
        // for "a". This matches memberEquals, which also looks at the first member of that name.
        if (!child->string || !seen.insert(child->string).second) continue;
        if (cJSON_IsString(child)) hashes.push_back(hashKeyImpl(db, collection, child->string, child->valuestring));
    }
    // Sorted and without duplicates, because rewriteRecord passes these lists to
    // std::set_difference, which needs sorted input. The document must not be null here, and
    // nested members are not indexed.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

// Runs `sql(k)` with k rows at a time (64, 16, 4 or 1) so only a few statement shapes get prepared.
SqlStatus inChunks(SqlConn& conn, const std::vector<int64_t>& values, int64_t fixed,
                   const std::function<std::string(size_t)>& sql) {
    // `fixed` is bound as $1 in each chunk and the values follow from $2. With 90 values the
    // chunks are 64, 16, 4, 4, 1 and 1. An empty list runs no statement and returns Ok. When a
    // chunk fails the earlier ones have already run, so the caller has to pass the status on to
    // its write transaction.
    size_t i = 0;
    while (i < values.size()) {
        size_t left = values.size() - i;
        size_t k = left >= 64 ? 64 : left >= 16 ? 16 : left >= 4 ? 4 : 1;
        std::vector<SqlParam> params{sqlInt(fixed)};
        for (size_t j = 0; j < k; ++j) params.push_back(sqlInt(values[i + j]));
        SqlStatus s = conn.run(sql(k), params);
        if (!ok(s)) return s;
        i += k;
    }
    return SqlStatus::Ok;
}

std::string insertKeysSql(size_t k) {
    // For k = 2 this gives "VALUES ($2,$1),($3,$1)": the link id is shared as $1 and each hash has
    // its own number. Rows that exist already are skipped, so indexing the same link twice is no
    // error.
    std::string sql = "INSERT INTO doc_keys(khash, link_id) VALUES ";
    for (size_t j = 0; j < k; ++j) sql += (j ? ",($" : "($") + std::to_string(j + 2) + ",$1)";
    return sql + " ON CONFLICT DO NOTHING";
}

std::string deleteKeysSql(size_t k) {
    // For k = 3 the list reads "IN ($2,$3,$4)". A k of 0 would leave empty brackets, but inChunks
    // asks for at least 1.
    std::string sql = "DELETE FROM doc_keys WHERE link_id = $1 AND khash IN (";
    for (size_t j = 0; j < k; ++j) sql += (j ? ",$" : "$") + std::to_string(j + 2);
    return sql + ")";
}

SqlStatus insertKeys(SqlConn& conn, int64_t linkId, const std::vector<int64_t>& hashes) {
    return inChunks(conn, hashes, linkId, insertKeysSql);
}

SqlStatus deleteKeys(SqlConn& conn, int64_t linkId, const std::vector<int64_t>& hashes) {
    return inChunks(conn, hashes, linkId, deleteKeysSql);
}

// True when the stored text's first top-level member `key` is the string `value` (the hash index
// can only narrow the search down).
bool memberEquals(const std::string& text, const std::string& key, const std::string& value) {
    // Text that does not parse counts as no match, as does a first member of that name that is not
    // a string.
    Json doc(cJSON_ParseWithLength(text.data(), text.size()));
    const char* v = doc ? stringMember(doc.get(), key.c_str()) : nullptr;
    return v && value == v;
}

Json parseStored(const std::string& text) { return Json(cJSON_ParseWithLength(text.data(), text.size())); }

// One document as reached through one link. findRows fills gameId, and updateByKey takes an empty
// one to mean that the record is no match. The one-statement find in signedFindByKey leaves it
// empty for matches too, so do not test it there.
struct LinkedRecord {
    int64_t recordId = 0, linkId = 0, revision = 0;
    std::string json, gameId;
};

// Every link of a record, with its collection, for re-indexing after the text changed.
SqlStatus linksOf(SqlConn& conn, int64_t recordId, SqlRows& rows) {
    return conn.run("SELECT id, collection FROM links WHERE record_id = $1", {sqlInt(recordId)}, &rows);
}

// Replaces a record's text, bumps its revision and moves the key rows of all its links.
// (key hash, link) rows, moved for all links of a record at once: one statement each way however
// many collections hold the record, in 64, 16, 4 or 1 rows at a time (a few statement shapes only).
using KeyRows = std::vector<std::pair<int64_t, int64_t>>;

// Works as inChunks does, but each row brings its own hash and link id, so a chunk of k rows binds
// 2k values and no shared one. The largest chunk, 64 rows, takes 128 parameters. Each pair is
// pushed as hash, then link, which the two SQL builders below rely on.
SqlStatus keyRowsInChunks(SqlConn& conn, const KeyRows& rows, const std::function<std::string(size_t)>& sql) {
    size_t i = 0;
    while (i < rows.size()) {
        size_t left = rows.size() - i;
        size_t k = left >= 64 ? 64 : left >= 16 ? 16 : left >= 4 ? 4 : 1;
        std::vector<SqlParam> params;
        for (size_t j = 0; j < k; ++j) {
            params.push_back(sqlInt(rows[i + j].first));
            params.push_back(sqlInt(rows[i + j].second));
        }
        SqlStatus s = conn.run(sql(k), params);
        if (!ok(s)) return s;
        i += k;
    }
    return SqlStatus::Ok;
}

std::string insertKeyRowsSql(size_t k) {
    // Odd numbers are hashes and even numbers are link ids: k = 2 gives "($1,$2),($3,$4)".
    std::string sql = "INSERT INTO doc_keys(khash, link_id) VALUES ";
    for (size_t j = 0; j < k; ++j)
        sql += (j ? ",($" : "($") + std::to_string(2 * j + 1) + ",$" + std::to_string(2 * j + 2) + ")";
    return sql + " ON CONFLICT DO NOTHING";
}

std::string deleteKeyRowsSql(size_t k) {
    // k = 2 gives "(khash = $1 AND link_id = $2) OR (khash = $3 AND link_id = $4)". Hash and link
    // are tested as a pair because another link may hold a row with the same hash that has to
    // stay.
    std::string sql = "DELETE FROM doc_keys WHERE ";
    for (size_t j = 0; j < k; ++j)
        sql += (j ? " OR (khash = $" : "(khash = $") + std::to_string(2 * j + 1) + " AND link_id = $" +
               std::to_string(2 * j + 2) + ")";
    return sql;
}

// Replaces a record's text, bumps its revision and moves the key rows of all its links.
SqlStatus rewriteRecord(SqlConn& conn, const std::string& db, int64_t recordId, const std::string& oldText,
                        const std::string& newText, const cJSON* newDoc, int64_t& revision) {
    // oldText must be the text the present key rows were made from, since the rows to delete are
    // worked out from it and not read from the table. The caller's `revision` receives the number
    // after the increase.
    SqlRows updated;
    SqlStatus s = conn.run("UPDATE records SET json = $2, revision = revision + 1 WHERE id = $1 RETURNING revision",
                           {sqlInt(recordId), sqlText(newText)}, &updated);
    if (!ok(s)) return s;
    // No returned row means that no record has this id. It is reported as an error so the caller
    // does not carry on with a revision that was never assigned.
    if (updated.empty()) return SqlStatus::Error;
    revision = updated.integer(0, 0);
    Json oldDoc = parseStored(oldText);
    SqlRows links;
    if (!ok(s = linksOf(conn, recordId, links))) return s;
    KeyRows gone, added;
    for (size_t i = 0; i < links.size(); ++i) {
        int64_t linkId = links.integer(i, 0);
        // The collection name is part of the hash, so the same member has a different hash in each
        // collection and both lists must be computed again for every link.
        const std::string& collection = links.text(i, 1);
        // Only the members that changed move; the others (such as "game_id") keep their key rows.
        std::vector<int64_t> before = oldDoc ? keyHashes(db, collection, oldDoc.get()) : std::vector<int64_t>{};
        std::vector<int64_t> after = keyHashes(db, collection, newDoc), goneHere, addedHere;
        // If "state" goes from "a" to "b" in a match held by two collections, each link puts one
        // hash into `gone` and one into `added`, so two rows are deleted and two inserted. The row
        // for an unchanged "game_id" is in neither list.
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(goneHere));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(addedHere));
        for (int64_t hash : goneHere) gone.emplace_back(hash, linkId);
        for (int64_t hash : addedHere) added.emplace_back(hash, linkId);
    }
    if (!ok(s = keyRowsInChunks(conn, gone, deleteKeyRowsSql))) return s;
    return keyRowsInChunks(conn, added, insertKeyRowsSql);
}

// Links a record into a collection (nothing when it is there already) and indexes it.
SqlStatus linkRecord(SqlConn& conn, const std::string& db, const std::string& collection, int64_t recordId,
                     const cJSON* doc) {
    // With ON CONFLICT DO NOTHING the statement returns a row just for a new link. An empty result
    // with an Ok status means that the link was there, and its key rows are left as they are.
    // `doc` must be the record's stored text at this moment, so that a later rewriteRecord
    // computes the right rows to remove.
    SqlRows link;
    SqlStatus s = conn.run(
        "INSERT INTO links(db, collection, record_id) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING id",
        {sqlText(db), sqlText(collection), sqlInt(recordId)}, &link);
    if (!ok(s) || link.empty()) return s;
    return insertKeys(conn, link.integer(0, 0), keyHashes(db, collection, doc));
}

// The body of one insert, inside a write transaction.
// `guard` (null for bulk seeding) checks the write of a match; its reason goes to `refusal`.
Outcome insertInto(SqlConn& conn, const std::string& db, const std::string& collection, const std::string& text,
                   const cJSON* doc, const std::string& caller, DocRow& out, SqlStatus& status, MatchGuard* guard,
                   std::string* refusal) {
    // True both when the guard gives a reason and when its check fails. The callers look at
    // `status` afterwards to choose between Illegal and Internal. Without a guard the status is Ok
    // and the reason empty, so nothing is refused.
    auto refused = [&](const cJSON* stored) {
        std::string why;
        status = guard ? guard->checkMatchWrite(conn, db, stored, doc, caller, why) : SqlStatus::Ok;
        if (refusal) *refusal = why;
        return !ok(status) || !why.empty();
    };
    std::string owner = ownerOf(collection);
    if (owner.empty()) return Outcome::Forbidden;
    const char* gameId = stringMember(doc, "game_id");
    // A string member "game_id" is what makes a document a match here. It then needs both the
    // players check and the guard, and it is looked up by that id before anything is inserted.
    bool isMatch = gameId != nullptr;
    if (!allowedWriter(doc, isMatch, caller, owner)) return Outcome::Forbidden;
    Players players = playersOf(doc);
    if (isMatch) {
        SqlRows existing;
        // The row is read with the connection's lock text added, because the comparison, the
        // guard's verdict and the rewrite below all build on the revision and text seen here.
        status = conn.run(std::string("SELECT id, revision, json, pa, pb FROM records WHERE db = $1 AND game_id = $2") +
                              conn.lockRows("records"),
                          {sqlText(db), sqlText(gameId)}, &existing);
        if (!ok(status)) return Outcome::Internal;
        if (!existing.empty()) {
            // The same match written into the other player's collection: link the one record.
            if (existing.text(0, 3) != players.low() || existing.text(0, 4) != players.high()) return Outcome::Conflict;
            // From here on the pair of players is the same. A match already stored for anna and
            // bob accepts a text naming them in either order, while one naming bob and carl with
            // the same game_id has ended in Conflict above.
            int64_t recordId = existing.integer(0, 0);
            int64_t revision = existing.integer(0, 1);
            // An identical text skips the guard and the rewrite: it adds the missing link and
            // returns the revision unchanged. A different text has to pass the guard first,
            // compared with the stored one.
            if (existing.text(0, 2) != text && refused(parseStored(existing.text(0, 2)).get()))
                return ok(status) ? Outcome::Illegal : Outcome::Internal;
            // The new link is indexed under the stored text, as the record's other links are. When
            // the text differs, rewriteRecord then moves the key rows of all links together, this
            // one included.
            if (!ok(status = linkRecord(conn, db, collection, recordId, parseStored(existing.text(0, 2)).get())))
                return Outcome::Internal;
            if (existing.text(0, 2) != text &&
                !ok(status = rewriteRecord(conn, db, recordId, existing.text(0, 2), text, doc, revision)))
                return Outcome::Internal;
            out = {std::to_string(recordId), revision, text};
            return Outcome::Ok;
        }
    }
    // A first write of a match has no stored document, so the guard gets null for it. Other
    // documents skip the guard because the test of isMatch comes first.
    if (isMatch && refused(nullptr)) return ok(status) ? Outcome::Illegal : Outcome::Internal;
    SqlRows inserted;
    // Documents that are no match store null in game_id, pa and pb. deleteDocument tells a match
    // by game_id not being null, and the comparison in sharesMatch is not met by a null name.
    status = conn.run(
        "INSERT INTO records(db, game_id, pa, pb, json, revision) VALUES ($1, $2, $3, $4, $5, 1) "
        "ON CONFLICT DO NOTHING RETURNING id",
        {sqlText(db), isMatch ? sqlText(gameId) : sqlNull(), isMatch ? sqlText(players.low()) : sqlNull(),
         isMatch ? sqlText(players.high()) : sqlNull(), sqlText(text)},
        &inserted);
    if (!ok(status)) return Outcome::Internal;
    if (inserted.empty()) {
        // Another process inserted the same match between our look-up and our insert: start again.
        status = SqlStatus::Retry;
        // Internal is just the carrier here. insertDocument and bulkInsert see it and return
        // `status` from the transaction body, which is how Retry gets to m_db.write.
        return Outcome::Internal;
    }
    int64_t recordId = inserted.integer(0, 0);
    if (!ok(status = linkRecord(conn, db, collection, recordId, doc))) return Outcome::Internal;
    out = {std::to_string(recordId), 1, text};
    return Outcome::Ok;
}

}  // namespace

// The link of each key row is read by its id in a subquery rather than joined: planned without the
// values (a prepared statement's generic plan), a join would read every link of the collection and
// sort them, while this reads only the links the key rows name (in link order, as the key index
// holds them).
const char* const kFindByKeySql =
    "SELECT r.id, r.revision, r.json, k.link_id, r.game_id FROM doc_keys k JOIN records r ON r.id = "
    "(SELECT l.record_id FROM links l WHERE l.id = k.link_id AND l.db = $2 AND l.collection = $3) "
    "WHERE k.khash = $1 ORDER BY k.link_id";

// Ordered by link id, as the find by key is, so both list a collection's documents in the same
// order.
const char* const kFindAllSql =
    "SELECT r.id, r.revision, r.json FROM links l JOIN records r ON r.id = l.record_id "
    "WHERE l.db = $1 AND l.collection = $2 ORDER BY l.id";

namespace {

// The session of a token hash ($1): user id, name, email, the session's expiry and last renewal.
const char* const kSessionSql =
    "SELECT u.id, u.name, u.email, s.expires, s.renewed FROM sessions s JOIN users u ON u.id = s.user_id "
    "WHERE s.token_hash = $1";

}  // namespace

// Gives code outside this file the same hash that the key rows and finds use, so there is one
// definition of it.
int64_t documentKeyHash(const std::string& db, const std::string& collection, const char* name, const char* value) {
    return hashKeyImpl(db, collection, name, value);
}

namespace {

// Documents of a collection whose member `key` is `value`, with their link ids.
SqlStatus findRows(SqlConn& conn, const std::string& db, const std::string& collection, const std::string& key,
                   const std::string& value, bool lock, std::vector<LinkedRecord>& out) {
    // Results are added to `out`, which is not cleared here. updateByKey passes `lock` as true
    // because it decides on the text it reads and then overwrites it; the plain finds pass false.
    SqlRows rows;
    SqlStatus s = conn.run(
        std::string(kFindByKeySql) + (lock ? conn.lockRows("r") : ""),
        {sqlInt(hashKeyImpl(db, collection, key.c_str(), value.c_str())), sqlText(db), sqlText(collection)}, &rows);
    if (!ok(s)) return s;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Two different members can share a 64-bit hash, so a row from the index is just a
        // candidate until its text is compared.
        if (!memberEquals(rows.text(i, 2), key, value)) continue;
        out.push_back({rows.integer(i, 0), rows.integer(i, 3), rows.integer(i, 1), rows.text(i, 2), rows.text(i, 4)});
    }
    return SqlStatus::Ok;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
    // There is no default label, so a compiler with switch warnings turned on can point to a newly
    // added outcome. The "?" below is left for a value outside the enumeration.
    switch (outcome) {
        case Outcome::Ok: return "ok";
        case Outcome::NotFound: return "not found";
        case Outcome::Taken: return "taken";
        case Outcome::Stale: return "stale";
        case Outcome::Forbidden: return "forbidden";
        case Outcome::Invalid: return "invalid";
        case Outcome::Conflict: return "conflict";
        case Outcome::Limited: return "limited";
        case Outcome::Internal: return "internal";
        case Outcome::Illegal: return "illegal";
    }
    return "?";
}

Store::Store(SqlDb& db) : m_db(db) {}

// ---- accounts and sessions ----

Outcome Store::createUser(const std::string& name, const std::string& email, const std::string& passwordHash,
                          int64_t pick, const std::string& tokenHash, int64_t now, UserRow& out) {
    // The outcome starts as Internal and changes when the body reaches a decision. The user and
    // the first session are written in one transaction, so a failed session insert makes the whole
    // call fail instead of reporting a new account.
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        SqlStatus st = conn.run(
            "INSERT INTO users(name, email, pw_hash, pick, created) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT DO NOTHING RETURNING id",
            {sqlText(name), sqlText(email), sqlText(passwordHash), sqlInt(pick), sqlInt(now)}, &rows);
        if (!ok(st)) return st;
        // No returned id means that a unique value was in use already. Nothing was written, so the
        // body ends with Ok, and the caller learns of it through Taken.
        if (rows.empty()) {
            outcome = Outcome::Taken;
            return SqlStatus::Ok;
        }
        out = {rows.integer(0, 0), name, email, passwordHash};
        // 90 * 86400 is 7,776,000 seconds. The same term is written out in createSession and
        // renewIfDue, and the three have to be changed together.
        st = conn.run("INSERT INTO sessions(token_hash, user_id, expires, renewed) VALUES ($1, $2, $3, $4)",
                      {sqlText(tokenHash), sqlInt(out.id), sqlInt(now + 90 * 86400), sqlInt(now)});
        if (ok(st)) outcome = Outcome::Ok;
        return st;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

// Fills in the stored password hash, which the session look-ups leave empty in their UserRow. Use
// this one where a password has to be checked.
Outcome Store::userByName(const std::string& name, UserRow& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run("SELECT id, name, email, pw_hash FROM users WHERE name = $1", {sqlText(name)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    if (rows.empty()) return Outcome::NotFound;
    out = {rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3)};
    return Outcome::Ok;
}

Outcome Store::createSession(int64_t userId, const std::string& tokenHash, int64_t now) {
    return fromStatus(m_db.write([&](SqlConn& conn) {
        return conn.run("INSERT INTO sessions(token_hash, user_id, expires, renewed) VALUES ($1, $2, $3, $4)",
                        {sqlText(tokenHash), sqlInt(userId), sqlInt(now + 90 * 86400), sqlInt(now)});
    }));
}

Outcome Store::sessionUser(const std::string& tokenHash, int64_t now, UserRow& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) { return conn.run(kSessionSql, {sqlText(tokenHash)}, &rows); });
    if (!ok(s)) return Outcome::Internal;
    // A session still counts in the second it expires: with expires = 100 it is accepted at 100
    // and gives NotFound at 101. purge deletes by the same limit, so it does not remove a session
    // that this test would accept.
    if (rows.empty() || rows.integer(0, 3) < now) return Outcome::NotFound;
    out = {rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2), {}};
    renewIfDue(tokenHash, rows.integer(0, 4), now);
    return Outcome::Ok;
}

// Renewed on use: the session lives 90 days from its last use. Written at most once an hour, so
// ordinary calls stay reads.
void Store::renewIfDue(const std::string& tokenHash, int64_t renewed, int64_t now) {
    // With a last renewal at 10,000, a call at 13,599 writes nothing and one at 13,600 does. The
    // expiry can therefore lie up to an hour short of 90 days after the last use.
    if (now - renewed < 3600) return;
    // The result of the write is not used, so a failed renewal does not fail the call that caused
    // it. `renewed` then keeps its old value and the next call tries again.
    m_db.write([&](SqlConn& conn) {
        return conn.run("UPDATE sessions SET expires = $2, renewed = $3 WHERE token_hash = $1",
                        {sqlText(tokenHash), sqlInt(now + 90 * 86400), sqlInt(now)});
    });
}

namespace {

// The session of a signed call, read in the statement that uses up the nonce ($1): the nonce's fate
// (1 fresh, 0 seen), then the user's id, name and email and the session's expiry and renewal (null
// without a session); $2 is the token hash. `columns` and `joins` read more beside them.
std::string nonceAndSessionSql(const NonceGuard::Key& key, const char* columns = "", const char* joins = "") {
    // The one-row select with its left join keeps a row in the result even without a session, so
    // the nonce count can still be read. Columns 0 to 5 are the count, id, name, email, expiry and
    // renewal, and whatever `columns` adds starts at 6. The readers use these positions as plain
    // numbers.
    return "WITH n AS (" + NonceGuard::insertSql(key, 1) +
           "), w AS (SELECT u.id, u.name, u.email, s.expires, s.renewed FROM sessions s "
           "JOIN users u ON u.id = s.user_id WHERE s.token_hash = $2) "
           "SELECT (SELECT count(*) FROM n), w.id, w.name, w.email, w.expires, w.renewed" +
           std::string(columns) + " FROM (SELECT 1) AS one LEFT JOIN w ON true" + joins;
}

// The find of a signed call in the same statement ($3 key hash, $4 db, $5 collection, $6 the
// collection's owner): only the owner's session reads the documents.
const char* const kFoundColumns = ", f.record_id, f.revision, f.json, f.link_id";
// The left join leaves one row with nulls in the f columns when the session is not the owner's or
// nothing matches. Several matches repeat the session columns on each row.
const char* const kFindForSessionJoin =
    " LEFT JOIN LATERAL (SELECT r.id AS record_id, r.revision, r.json, k.link_id FROM doc_keys k JOIN records r "
    "ON r.id = (SELECT l.record_id FROM links l WHERE l.id = k.link_id AND l.db = $4 AND l.collection = $5) "
    "WHERE k.khash = $3 AND w.name = $6) f ON true";

}  // namespace

std::string signedFindSql(const NonceGuard::Key& nonce) {
    // Values must be bound in this order: nonce, token hash, key hash, db, collection, owner. The
    // four added columns are record id, revision, text and link id, at positions 6 to 9.
    return nonceAndSessionSql(nonce, kFoundColumns, kFindForSessionJoin);
}

Outcome Store::nonceAndSession(const std::string& nonce, int64_t expires, const std::string& tokenHash, int64_t now,
                               bool& fresh, UserRow& out) {
    NonceGuard::Key key;
    // A nonce that keyOf turns down is reported as not fresh, without going to the database.
    if (!NonceGuard::keyOf(nonce, expires, now, key)) {
        fresh = false;
        return Outcome::NotFound;
    }
    if (!m_db.noncesInStatements()) return sessionAfterNonce(key, tokenHash, now, fresh, out);
    SqlRows rows;
    // This goes through read although the statement also inserts the nonce. Where
    // noncesInStatements() is true, the connections used for reads must therefore accept that
    // insert.
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run(nonceAndSessionSql(key), {sqlText(key.literal), sqlText(tokenHash)}, &rows);
    });
    if (!ok(s) || rows.empty()) return Outcome::Internal;
    // Set before the session is judged, because the two answers are independent here. A replayed
    // nonce with a live session still returns Ok with `fresh` false, so callers must check `fresh`
    // as well as the outcome.
    fresh = rows.integer(0, 0) > 0;
    if (rows.isNull(0, 1) || rows.integer(0, 4) < now) return Outcome::NotFound;
    out = {rows.integer(0, 1), rows.text(0, 2), rows.text(0, 3), {}};
    renewIfDue(tokenHash, rows.integer(0, 5), now);
    return Outcome::Ok;
}

// The nonce first, the session only for a fresh one (a replayed request reads nothing more).
Outcome Store::sessionAfterNonce(const NonceGuard::Key& key, const std::string& tokenHash, int64_t now, bool& fresh,
                                 UserRow& out) {
    if (!ok(m_db.useNonce(key, fresh))) return Outcome::Internal;
    if (!fresh) return Outcome::NotFound;
    return sessionUser(tokenHash, now, out);
}

Outcome Store::signedFindByKey(const std::string& nonce, int64_t expires, const std::string& tokenHash, int64_t now,
                               const std::string& db, const std::string& collection, const std::string& key,
                               const std::string& value, SignedCall& call, std::vector<DocRow>& out) {
    // Callers must look at call.fresh and call.signedIn before the outcome. A bad nonce, a replay
    // or a missing session all return Ok with one of them unset and no documents added; the
    // outcome tells about the find when both are set.
    call = {};
    NonceGuard::Key nonceKey;
    if (!NonceGuard::keyOf(nonce, expires, now, nonceKey)) return Outcome::Ok;
    std::string owner = ownerOf(collection);
    int64_t keyHash = hashKeyImpl(db, collection, key.c_str(), value.c_str());
    std::vector<LinkedRecord> found;
    SqlStatus s = SqlStatus::Ok;
    int64_t renewed = 0;
    if (m_db.noncesInStatements()) {
        // One round trip: the nonce, the session and the find in one statement.
        SqlRows rows;
        s = m_db.read([&](SqlConn& conn) {
            return conn.run(signedFindSql(nonceKey),
                            {sqlText(nonceKey.literal), sqlText(tokenHash), sqlInt(keyHash), sqlText(db),
                             sqlText(collection), sqlText(owner)},
                            &rows);
        });
        if (!ok(s) || rows.empty()) return Outcome::Internal;
        call.fresh = rows.integer(0, 0) > 0;
        // The session columns are the same on every row, so row 0 is enough. The count in column 0
        // is that of the nonce, not of the documents.
        call.signedIn = !rows.isNull(0, 1) && rows.integer(0, 4) >= now;
        if (!call.fresh || !call.signedIn) return Outcome::Ok;
        call.user = {rows.integer(0, 1), rows.text(0, 2), rows.text(0, 3), {}};
        renewed = rows.integer(0, 5);
        for (size_t i = 0; i < rows.size(); ++i) {
            // A null record id is the row that the left join keeps when no document was found. The
            // other rows still need the text comparison, as the hash alone does not prove a match.
            if (rows.isNull(i, 6) || !memberEquals(rows.text(i, 8), key, value)) continue;
            found.push_back({rows.integer(i, 6), rows.integer(i, 9), rows.integer(i, 7), rows.text(i, 8), {}});
        }
        // Ordered by link as the plain find is (the lateral join keeps no order of its own).
        std::sort(found.begin(), found.end(),
                  [](const LinkedRecord& a, const LinkedRecord& b) { return a.linkId < b.linkId; });
    } else {
        // The nonce is used up in a step of its own before anything is read, so a replay ends here
        // without touching sessions or documents.
        if (!ok(m_db.useNonce(nonceKey, call.fresh))) return Outcome::Internal;
        if (!call.fresh) return Outcome::Ok;
        // The session and the find on one reader connection.
        s = m_db.read([&](SqlConn& conn) {
            SqlRows session;
            SqlStatus st = conn.run(kSessionSql, {sqlText(tokenHash)}, &session);
            // For a missing or expired session `st` is Ok and signedIn stays unset, which the
            // check after the read turns into a plain return. A real failure passes through the
            // same line as a bad status.
            if (!ok(st) || session.empty() || session.integer(0, 3) < now) return st;
            call.signedIn = true;
            call.user = {session.integer(0, 0), session.text(0, 1), session.text(0, 2), {}};
            renewed = session.integer(0, 4);
            // The documents are not read for someone who is not the owner. The user is already
            // filled in, so the common check further down can answer Forbidden.
            if (call.user.name != owner) return SqlStatus::Ok;
            return findRows(conn, db, collection, key, value, false, found);
        });
        if (!ok(s)) return Outcome::Internal;
        if (!call.signedIn) return Outcome::Ok;
    }
    // Comes before the ownership check, so a call that ends in Forbidden also counts as use of the
    // session.
    renewIfDue(tokenHash, renewed, now);
    if (owner.empty() || owner != call.user.name) return Outcome::Forbidden;
    for (auto& r : found) out.push_back({std::to_string(r.recordId), r.revision, std::move(r.json)});
    // This and the other finds add to `out` and then test whether it is empty. Pass an empty
    // vector in, or NotFound cannot be reported.
    return out.empty() ? Outcome::NotFound : Outcome::Ok;
}

// A token hash without a session deletes no row and still gives Ok, so signing out twice is no
// error.
Outcome Store::deleteSession(const std::string& tokenHash) {
    return fromStatus(m_db.write(
        [&](SqlConn& conn) { return conn.run("DELETE FROM sessions WHERE token_hash = $1", {sqlText(tokenHash)}); }));
}

// Treats the `pick` values as a ring: it reads upwards from `start` and, when too few are left,
// continues from the lowest. With picks 10, 20 and 30, start 25 and count 2, the first query finds
// 30 and the second asks for one more and finds 10. The ranges do not overlap, so no user comes up
// twice, and a small table gives fewer than `count` names.
Outcome Store::sampleUserNames(int64_t start, size_t count, std::vector<std::string>& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        SqlStatus st = conn.run("SELECT name FROM users WHERE pick >= $1 ORDER BY pick LIMIT $2",
                                {sqlInt(start), sqlInt(static_cast<int64_t>(count))}, &rows);
        if (ok(st) && rows.size() < count)
            st = conn.run("SELECT name FROM users WHERE pick < $1 ORDER BY pick LIMIT $2",
                          {sqlInt(start), sqlInt(static_cast<int64_t>(count - rows.size()))}, &rows);
        return st;
    });
    if (!ok(s)) return Outcome::Internal;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows.text(i, 0));
    return Outcome::Ok;
}

// ---- rate limits and nonces ----

Outcome Store::takeToken(const std::string& key, double burst, double periodSeconds, int64_t nowMs,
                         double& retryAfter) {
    // A token bucket per key, refilled by elapsed time when it is next used. Both `burst` and
    // `periodSeconds` must be above zero, since the refill rate is built from them and is divided
    // by. `retryAfter` is set just for a Limited result.
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        // The new balance is computed here and not in SQL, so the row is read with the lock text
        // added. Two calls that both read a balance of 1 would otherwise both spend it.
        SqlStatus st = conn.run(std::string("SELECT tokens, updated FROM buckets WHERE bkey = $1") +
                                    conn.lockRows("buckets"),
                                {sqlText(key)}, &rows);
        if (!ok(st)) return st;
        // A burst of 10 over 60 seconds refills one token every 6,000 ms. A key without a row
        // starts with the full burst.
        double perMs = burst / (periodSeconds * 1000.0);
        double tokens = burst;
        if (!rows.empty()) {
            // With that rate, a stored balance of 0.5 and 12,000 ms gone by, 2 tokens come back
            // and the balance is 2.5; taking one stores 1.5. Time that seems to run backwards
            // counts as zero, so it cannot take tokens away, and the cap at `burst` limits what a
            // long pause brings.
            double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - rows.integer(0, 1)));
            tokens = std::min(burst, rows.real(0, 0) + elapsed * perMs);
        }
        if (tokens < 1.0) {
            // Time until the balance reaches one whole token, in seconds: at 0.5 tokens and one
            // token per 6,000 ms that is 3 seconds. A refused call takes nothing, but the refilled
            // fraction is still saved with the new time.
            retryAfter = (1.0 - tokens) / perMs / 1000.0;
            outcome = Outcome::Limited;
        } else {
            tokens -= 1.0;
            outcome = Outcome::Ok;
        }
        return conn.run(
            "INSERT INTO buckets(bkey, tokens, updated) VALUES ($1, $2, $3) "
            "ON CONFLICT(bkey) DO UPDATE SET tokens = excluded.tokens, updated = excluded.updated",
            {sqlText(key), sqlReal(tokens), sqlInt(nowMs)});
    });
    return ok(s) ? outcome : Outcome::Internal;
}

// A nonce that keyOf rejects and one that was used before both give Stale, so the caller cannot
// tell them apart. Internal means that the nonce could not be recorded.
Outcome Store::useNonce(const std::string& nonce, int64_t expires, int64_t now) {
    NonceGuard::Key key;
    if (!NonceGuard::keyOf(nonce, expires, now, key)) return Outcome::Stale;
    bool fresh = false;
    if (!ok(m_db.useNonce(key, fresh))) return Outcome::Internal;
    return fresh ? Outcome::Ok : Outcome::Stale;
}

// ---- documents ----

Outcome Store::insertDocument(const std::string& db, const std::string& collection, const std::string& text,
                              const cJSON* parsed, const std::string& caller, DocRow& out, std::string* refusal) {
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlStatus st = SqlStatus::Ok;
        outcome = insertInto(conn, db, collection, text, parsed, caller, out, st, m_guard, refusal);
        // insertInto makes each of its refusals before its first write, which is why they can end
        // in a commit. Keep new checks there ahead of linkRecord and the insert. Internal must
        // leave the body as a status other than Ok, or partial work would be committed.
        if (outcome == Outcome::Internal) return st == SqlStatus::Ok ? SqlStatus::Error : st;
        // A refused insert changed nothing; commit the empty transaction.
        return SqlStatus::Ok;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

Outcome Store::findAll(const std::string& db, const std::string& collection, const std::string& caller,
                       std::vector<DocRow>& out) {
    std::string owner = ownerOf(collection);
    // Listing a collection is for its owner alone. The other player of a match can write to it
    // through allowedWriter but has to read the match from their own collection.
    if (owner.empty() || owner != caller) return Outcome::Forbidden;
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run(kFindAllSql, {sqlText(db), sqlText(collection)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back({rows.text(i, 0), rows.integer(i, 1), rows.text(i, 2)});
    return out.empty() ? Outcome::NotFound : Outcome::Ok;
}

Outcome Store::findByKey(const std::string& db, const std::string& collection, const std::string& key,
                         const std::string& value, const std::string& caller, std::vector<DocRow>& out) {
    std::string owner = ownerOf(collection);
    if (owner.empty() || owner != caller) return Outcome::Forbidden;
    std::vector<LinkedRecord> found;
    SqlStatus s = m_db.read([&](SqlConn& conn) { return findRows(conn, db, collection, key, value, false, found); });
    if (!ok(s)) return Outcome::Internal;
    for (auto& r : found) out.push_back({std::to_string(r.recordId), r.revision, std::move(r.json)});
    return out.empty() ? Outcome::NotFound : Outcome::Ok;
}

Outcome Store::updateByKey(const std::string& db, const std::string& collection, const std::string& key,
                           const std::string& value, const std::string& text, const cJSON* parsed,
                           const std::string& caller, std::optional<int64_t> ifMatch, std::vector<DocRow>& out,
                           std::string* refusal) {
    std::string owner = ownerOf(collection);
    if (owner.empty()) return Outcome::Forbidden;
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        // The body starts from an empty list, so rows from an earlier run of it cannot appear
        // twice.
        out.clear();
        std::vector<LinkedRecord> found;
        SqlStatus st = findRows(conn, db, collection, key, value, true, found);
        if (!ok(st)) return st;
        if (found.empty()) {
            outcome = Outcome::NotFound;
            return SqlStatus::Ok;
        }
        // Check every document first, so a refused update changes none of them.
        const char* newGameId = stringMember(parsed, "game_id");
        Players newPlayers = playersOf(parsed);
        // The caller must be allowed by both texts. Checking the stored one stops a player from
        // overwriting a match they are not in, and checking the new one stops them from writing
        // the owner out of it.
        for (const LinkedRecord& r : found) {
            Json old = parseStored(r.json);
            bool isMatch = !r.gameId.empty();
            if (!old || !allowedWriter(old.get(), isMatch, caller, owner) ||
                !allowedWriter(parsed, isMatch, caller, owner)) {
                outcome = Outcome::Forbidden;
                return SqlStatus::Ok;
            }
            if (isMatch) {
                // A match keeps its game_id and its pair of players for life, though the two names
                // may swap places. rewriteRecord replaces the text but not the game_id, pa and pb
                // columns, so a changed value would leave them disagreeing with the document.
                Players oldPlayers = playersOf(old.get());
                if (!newGameId || r.gameId != newGameId || oldPlayers.low() != newPlayers.low() ||
                    oldPlayers.high() != newPlayers.high()) {
                    outcome = Outcome::Invalid;
                    return SqlStatus::Ok;
                }
            }
            // The same text changes nothing, so it cannot lose an update: only a change is checked.
            if (ifMatch && *ifMatch != r.revision && r.json != text) {
                // With ifMatch 4 and a stored revision of 5, a different text ends here. The same
                // text goes on and is answered with revision 5.
                outcome = Outcome::Stale;
                return SqlStatus::Ok;
            }
            if (isMatch && m_guard && r.json != text) {
                std::string why;
                if (!ok(st = m_guard->checkMatchWrite(conn, db, old.get(), parsed, caller, why))) return st;
                if (!why.empty()) {
                    if (refusal) *refusal = why;
                    outcome = Outcome::Illegal;
                    return SqlStatus::Ok;
                }
            }
        }
        // `revision` starts as the stored number and is raised by rewriteRecord just when the text
        // differs. The rows returned carry no text, since the caller supplied it.
        for (const LinkedRecord& r : found) {
            int64_t revision = r.revision;
            if (r.json != text && !ok(st = rewriteRecord(conn, db, r.recordId, r.json, text, parsed, revision)))
                return st;
            out.push_back({std::to_string(r.recordId), revision, {}});
        }
        outcome = Outcome::Ok;
        return SqlStatus::Ok;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

Outcome Store::deleteDocument(const std::string& db, const std::string& collection, const std::string& id,
                              const std::string& caller) {
    std::string owner = ownerOf(collection);
    if (owner.empty()) return Outcome::Forbidden;
    char* end = nullptr;
    long long recordId = std::strtoll(id.c_str(), &end, 10);
    // "12abc", "0" and "-3" are all NotFound, so a malformed id looks the same as an unknown one.
    // The test for an empty id is needed because strtoll leaves `end` on the terminator there, as
    // it does after a full number.
    if (id.empty() || *end != '\0' || recordId <= 0) return Outcome::NotFound;
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        SqlStatus st = conn.run(std::string(
                                    "SELECT l.id, r.json, r.game_id FROM links l JOIN records r ON r.id = l.record_id "
                                    "WHERE l.db = $1 AND l.collection = $2 AND l.record_id = $3") +
                                    conn.lockRows("l, r"),
                                {sqlText(db), sqlText(collection), sqlInt(recordId)}, &rows);
        if (!ok(st)) return st;
        if (rows.empty()) {
            outcome = Outcome::NotFound;
            return SqlStatus::Ok;
        }
        Json doc = parseStored(rows.text(0, 1));
        // The right to delete is judged by the stored text, so the other player named in a match
        // may also remove it from the owner's collection.
        if (!doc || !allowedWriter(doc.get(), !rows.isNull(0, 2), caller, owner)) {
            outcome = Outcome::Forbidden;
            return SqlStatus::Ok;
        }
        int64_t linkId = rows.integer(0, 0);
        // Key rows are found by link id and by hashes computed from the stored text, so both must
        // still be at hand. Changing what keyHashes covers would leave older rows behind here.
        if (!ok(st = deleteKeys(conn, linkId, keyHashes(db, collection, doc.get())))) return st;
        // Removes the document from this collection alone. A match held by games_anna and
        // games_bob keeps its record after the first delete, and the second one takes it away.
        if (!ok(st = conn.run("DELETE FROM links WHERE id = $1", {sqlInt(linkId)}))) return st;
        // The record goes once no collection holds it any more.
        st = conn.run("DELETE FROM records WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM links WHERE record_id = $1)",
                      {sqlInt(recordId)});
        if (ok(st)) outcome = Outcome::Ok;
        return st;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

// Seeds many documents in one transaction, each written as its collection's owner and without the
// guard. A text that does not parse, or an Internal result, fails the whole batch. Other refusals
// skip just that document: one Conflict among ten still lets the other nine in, and the last
// refusal is the outcome returned.
Outcome Store::bulkInsert(const std::string& db, const std::vector<std::pair<std::string, std::string>>& docs) {
    Outcome outcome = Outcome::Ok;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        for (const auto& [collection, text] : docs) {
            Json doc = parseStored(text);
            if (!doc) return SqlStatus::Error;
            DocRow row;
            SqlStatus st = SqlStatus::Ok;
            Outcome o = insertInto(conn, db, collection, text, doc.get(), ownerOf(collection), row, st, nullptr,
                                   nullptr);
            if (o == Outcome::Internal) return st == SqlStatus::Ok ? SqlStatus::Error : st;
            if (o != Outcome::Ok) outcome = o;
        }
        return SqlStatus::Ok;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

// ---- top lists ----

Outcome Store::saveScore(const std::string& list, const std::string& user, double score, bool ascending,
                         int64_t postedUs, double& kept) {
    // Turns both kinds of list into "lower is better". On a list where high scores win, 120 is
    // stored with rank -120; a new 100 has rank -100 and is not taken, while 150 has -150 and
    // replaces it. An equal score changes nothing and keeps its earlier time.
    double rank = ascending ? score : -score;
    SqlRows rows;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        rows = {};
        SqlStatus st = conn.run(
            "INSERT INTO scores(list, user_name, score, rank_value, posted) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT(list, user_name) DO UPDATE SET score = excluded.score, rank_value = excluded.rank_value, "
            "posted = excluded.posted WHERE excluded.rank_value < scores.rank_value",
            {sqlText(list), sqlText(user), sqlReal(score), sqlReal(rank), sqlInt(postedUs)});
        if (!ok(st)) return st;
        // The upsert may have left the old row in place, so the score is read back to tell the
        // caller which one counts.
        return conn.run("SELECT score FROM scores WHERE list = $1 AND user_name = $2", {sqlText(list), sqlText(user)},
                        &rows);
    });
    if (!ok(s) || rows.empty()) return Outcome::Internal;
    kept = rows.real(0, 0);
    return Outcome::Ok;
}

Outcome Store::topScores(const std::string& list, size_t limit, std::vector<ScoreRow>& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        // rank_value puts the best first on either kind of list, and among equal ranks the one
        // posted earlier leads.
        return conn.run("SELECT user_name, score FROM scores WHERE list = $1 ORDER BY rank_value, posted LIMIT $2",
                        {sqlText(list), sqlInt(static_cast<int64_t>(limit))}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back({rows.text(i, 0), rows.real(i, 1)});
    return out.empty() ? Outcome::NotFound : Outcome::Ok;
}

// ---- push ----

Outcome Store::newDevice(const std::string& tokenHash, const std::string& publicId, int64_t now) {
    // The device starts without a user or type. registerDevice fills them in, and until then
    // queueMessage does not find it, as it looks devices up by user name.
    return fromStatus(m_db.write([&](SqlConn& conn) {
        return conn.run("INSERT INTO devices(token_hash, public_id, created) VALUES ($1, $2, $3)",
                        {sqlText(tokenHash), sqlText(publicId), sqlInt(now)});
    }));
}

Outcome Store::registerDevice(const std::string& tokenHash, const std::string& user, const std::string& type,
                              DeviceRow& out) {
    SqlRows rows;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        rows = {};
        // Registering again replaces the user and the type, so a device belongs to the user who
        // registered it last. An unknown token updates no row and gives NotFound.
        return conn.run("UPDATE devices SET user_name = $2, type = $3 WHERE token_hash = $1 RETURNING id, public_id",
                        {sqlText(tokenHash), sqlText(user), sqlText(type)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    if (rows.empty()) return Outcome::NotFound;
    out = {rows.integer(0, 0), rows.text(0, 1), user, type};
    return Outcome::Ok;
}

Outcome Store::deviceByToken(const std::string& tokenHash, DeviceRow& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run("SELECT id, public_id, user_name, type FROM devices WHERE token_hash = $1",
                        {sqlText(tokenHash)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    if (rows.empty()) return Outcome::NotFound;
    out = {rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3)};
    return Outcome::Ok;
}

// Sorts the names the way Players does before storing them: asking for zoe and anna looks for pa =
// "anna" and pb = "zoe". Any database counts, as the query does not filter by db.
Outcome Store::sharesMatch(const std::string& a, const std::string& b) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run("SELECT 1 FROM records WHERE pa = $1 AND pb = $2 LIMIT 1",
                        {sqlText(std::min(a, b)), sqlText(std::max(a, b))}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    return rows.empty() ? Outcome::NotFound : Outcome::Ok;
}

Outcome Store::queueMessage(const std::string& user, const std::string& payload, int64_t now, size_t cap,
                            std::vector<DeviceRow>& devices) {
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        // The list is rebuilt from scratch by the body. A user without devices gives Ok and an
        // empty list, with nothing queued.
        devices.clear();
        SqlRows rows;
        SqlStatus st = conn.run("SELECT id, public_id, type FROM devices WHERE user_name = $1 ORDER BY id",
                                {sqlText(user)}, &rows);
        if (!ok(st)) return st;
        for (size_t i = 0; i < rows.size(); ++i) {
            DeviceRow d{rows.integer(i, 0), rows.text(i, 1), user, rows.text(i, 2)};
            if (!ok(st = conn.run("INSERT INTO messages(device_id, payload, created) VALUES ($1, $2, $3)",
                                  {sqlInt(d.id), sqlText(payload), sqlInt(now)})))
                return st;
            // At most `cap` per device: the oldest go.
            st = conn.run(
                "DELETE FROM messages WHERE device_id = $1 AND id <= (SELECT id FROM messages WHERE device_id = $1 "
                "ORDER BY id DESC LIMIT 1 OFFSET $2)",
                {sqlInt(d.id), sqlInt(static_cast<int64_t>(cap))});
            if (!ok(st)) return st;
            // The payload is the device's row id in decimal, which listenForMessages parses back.
            // Change the two together.
            if (!ok(st = conn.announce(kPushChannel, std::to_string(d.id)))) return st;
            devices.push_back(std::move(d));
        }
        return SqlStatus::Ok;
    });
    return fromStatus(s);
}

// No messages is an Ok with an empty list, unlike the document finds. `since` is inclusive, and
// reading removes nothing: messages stay until they are acknowledged, pushed out by the cap or
// purged.
Outcome Store::fetchMessages(int64_t deviceId, int64_t since, size_t limit, std::vector<MessageRow>& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run("SELECT id, payload FROM messages WHERE device_id = $1 AND created >= $2 ORDER BY id LIMIT $3",
                        {sqlInt(deviceId), sqlInt(since), sqlInt(static_cast<int64_t>(limit))}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back({rows.text(i, 0), rows.text(i, 1)});
    return Outcome::Ok;
}

Outcome Store::ackMessages(int64_t deviceId, const std::vector<int64_t>& ids) {
    return fromStatus(m_db.write([&](SqlConn& conn) {
        // The device id is bound as $1 and checked along with the message ids, so a device can
        // delete just its own messages. Ids that are gone already are ignored, and an empty list
        // runs no statement.
        return inChunks(conn, ids, deviceId, [](size_t k) {
            std::string sql = "DELETE FROM messages WHERE device_id = $1 AND id IN (";
            for (size_t j = 0; j < k; ++j) sql += (j ? ",$" : "$") + std::to_string(j + 2);
            return sql + ")";
        });
    }));
}

std::unique_ptr<SqlListener> Store::listenForMessages(std::function<void(int64_t deviceId)> wake,
                                                      std::function<void()> wakeAll) {
    auto heard = [wake = std::move(wake)](const std::string& payload) {
        // Text that is not a number becomes 0 here, so `wake` must cope with an id that belongs to
        // no device.
        wake(std::strtoll(payload.c_str(), nullptr, 10));
    };
    return m_db.listen(kPushChannel, std::move(heard), std::move(wakeAll));
}

// Meant to be called again and again: the results of the single deletes are not looked at, and
// rows left behind still meet the same conditions next time.
void Store::purge(int64_t now, int64_t messageMaxAge) {
    m_db.write([&](SqlConn& conn) {
        conn.run("DELETE FROM sessions WHERE expires < $1", {sqlInt(now)});
        conn.run("DELETE FROM messages WHERE created < $1", {sqlInt(now - messageMaxAge)});
        // Bucket times are in milliseconds while `now` is in seconds: at now = 1,000,000 the limit
        // is 913,600,000. A removed bucket starts full again in takeToken, which changes nothing
        // for limits that refill within a day; a longer period would get its tokens back early.
        conn.run("DELETE FROM buckets WHERE updated < $1", {sqlInt((now - 86400) * 1000)});
        return SqlStatus::Ok;
    });
    // Nonces go a whole generation at a time.
    if (NonceGuard::mayEmpty(now)) m_db.emptyNonces(NonceGuard::expiredSlot(now));
}

}  // namespace svc
