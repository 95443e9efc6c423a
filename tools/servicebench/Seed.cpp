/*
 * Fills an SQLite or PostgreSQL database with made-up players, sessions, match documents, links
 * and look-up keys. Names, game ids and session tokens are computed from a player or match number,
 * so the load generator can work out what a row holds without reading it back. Both seeders let
 * the service's own open function create the tables, then write users, sessions, records, links
 * and keys in that order with explicit ids. The numbering must agree in every loop: player p is
 * user p+1, match m is record m+1, and its links are 2m+1 and 2m+2.
 */
#include "Seed.h"

#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "server/SqlDb.h"
#include "server/Store.h"
#include "server/Text.h"

namespace bench {

namespace {
const std::string kDb = "VUZORU";
// keyRows pairs these with its values array by index, so the two must keep the same order and
// length.
const char* kMembers[] = {"game_id", "game_user", "game_opp", "game_state", "game_next_move", "game_turn_count"};

// One look-up entry: the hash of a collection, member and value, and the link it leads to. Rows
// sort by hash first, which is the order they are inserted in.
struct KeyRow {
    int64_t khash, link;
    bool operator<(const KeyRow& o) const { return khash < o.khash || (khash == o.khash && link < o.link); }
};

// Link 2m+1 is the creator's collection, 2m+2 the opponent's.
std::vector<KeyRow> keyRows(const Layout& l) {
    std::vector<KeyRow> rows;
    // Two collections times six members make 12 rows a match. A million matches need 12 million
    // rows of 16 bytes, about 192 MB, held in memory at once.
    rows.reserve(static_cast<size_t>(l.matches) * 12);
    for (int64_t m = 0; m < l.matches; ++m) {
        // These must equal what matchText writes for turn 1, or the keys would not fit the stored
        // documents.
        std::string values[] = {gameId(m), playerName(creatorOf(l, m)), playerName(opponentOf(l, m)),
                                "active",  playerName(creatorOf(l, m)), "1"};
        for (int side = 0; side < 2; ++side) {
            std::string collection = "games_" + playerName(side == 0 ? creatorOf(l, m) : opponentOf(l, m));
            for (int k = 0; k < 6; ++k)
                rows.push_back(
                    {svc::documentKeyHash(kDb, collection, kMembers[k], values[k].c_str()), 2 * m + 1 + side});
        }
    }
    // Sorting puts equal pairs side by side, which unique needs; a pair could occur twice if two
    // members of one link hashed alike.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const KeyRow& a, const KeyRow& b) { return a.khash == b.khash && a.link == b.link; }),
               rows.end());
    return rows;
}

}  // namespace

std::string gameId(int64_t match) {
    // A bijection on 26^10, so every match gets its own ten letters.
    const int64_t space = 141167095653376LL;  // 26^10
    // 1000003 shares no factor with 26^10, whose primes are 2 and 13, so matches below 26^10 never
    // share an id. The product is taken in 128 bits because 64 would overflow from about 9.2 *
    // 10^12 matches on.
    int64_t v = static_cast<int64_t>((static_cast<__int128>(match) * 1000003 + 7) % space);
    std::string id(10, 'A');
    // Writes v in base 26 from the last letter back. Match 0 gives v = 7 and AAAAAAAAAH; match 1
    // gives 1000010 and AAAAACEXHY.
    for (int i = 9; i >= 0; --i) {
        id[i] = static_cast<char>('A' + v % 26);
        v /= 26;
    }
    return id;
}

int64_t creatorOf(const Layout& l, int64_t match) { return match % l.players; }
int64_t opponentOf(const Layout& l, int64_t match) {
    int64_t a = creatorOf(l, match);
    // The step from the creator is 1 plus a remainder of 0 to players-2, so nobody plays
    // themselves; this needs at least two players. With 100000 players, match 250000 has creator
    // 50000, and 2 * 7919 = 15838 makes the opponent 50000 + 1 + 15838 = 65839.
    return (a + 1 + (match / l.players * 7919) % (l.players - 1)) % l.players;
}
std::string playerName(int64_t player) { return "p" + std::to_string(player); }

// Requests carry this token in the clear, while the sessions table gets its SHA-256, so the
// seeders hash it once more.
std::string sessionToken(int64_t player) { return svc::sha256Hex("bench-session-" + std::to_string(player)); }

// The creator is the one to move. The turn count is written as a JSON string, not a number.
std::string matchText(const Layout& l, int64_t match, int64_t turn) {
    std::string a = playerName(creatorOf(l, match)), b = playerName(opponentOf(l, match));
    return R"({"game_id":")" + gameId(match) + R"(","game_user":")" + a + R"(","game_opp":")" + b +
           R"(","game_state":"active","game_next_move":")" + a + R"(","game_turn_count":")" + std::to_string(turn) +
           R"("})";
}

bool seedSqlite(const std::string& path, const Layout& l, std::string& error) {
    {
        auto schema = svc::openSqlite(path, 1, error);  // creates the tables as the service has them
        if (!schema) return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + path;
        return false;
    }
    // Leaving out the disk syncs is affordable here, since a store broken by a crash can be seeded
    // again. A negative cache_size counts KiB, so this is about 1 GB. The one transaction opened
    // here lasts until the COMMIT below.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-1000000; BEGIN", nullptr, nullptr, nullptr);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    };
    // The reset lets the same prepared statement take new values and run again for the next row.
    auto done = [](sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    sqlite3_stmt* user = prepare(
        "INSERT INTO users(id, name, email, pw_hash, pick, created) VALUES (?1, ?2, '', 'x', ?3, 0)");
    sqlite3_stmt* session = prepare(
        "INSERT INTO sessions(token_hash, user_id, expires, renewed) VALUES (?1, ?2, 9000000000, 9000000000)");
    for (int64_t p = 0; p < l.players; ++p) {
        std::string name = playerName(p), hash = svc::sha256Hex(sessionToken(p));
        sqlite3_bind_int64(user, 1, p + 1);
        sqlite3_bind_text(user, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // 32 random bits moved up by 30 stay below 2^62, so the value is never negative.
        sqlite3_bind_int64(user, 3, static_cast<int64_t>(randombytes_random()) << 30);
        done(user);
        sqlite3_bind_text(session, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(session, 2, p + 1);
        done(session);
    }
    sqlite3_stmt* record = prepare(
        "INSERT INTO records(id, db, game_id, pa, pb, json, revision) VALUES (?1, 'VUZORU', ?2, ?3, ?4, ?5, 1)");
    sqlite3_stmt* link = prepare("INSERT INTO links(id, db, collection, record_id) VALUES (?1, 'VUZORU', ?2, ?3)");
    for (int64_t m = 0; m < l.matches; ++m) {
        std::string a = playerName(creatorOf(l, m)), b = playerName(opponentOf(l, m)), id = gameId(m),
                    text = matchText(l, m);
        sqlite3_bind_int64(record, 1, m + 1);
        sqlite3_bind_text(record, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        // pa and pb hold the two names in string order, whoever created the match; as text, p10
        // comes before p9.
        sqlite3_bind_text(record, 3, std::min(a, b).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(record, 4, std::max(a, b).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(record, 5, text.c_str(), -1, SQLITE_TRANSIENT);
        done(record);
        for (int side = 0; side < 2; ++side) {
            std::string collection = "games_" + (side == 0 ? a : b);
            // The same link numbering as in keyRows; the key rows point at these ids.
            sqlite3_bind_int64(link, 1, 2 * m + 1 + side);
            sqlite3_bind_text(link, 2, collection.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(link, 3, m + 1);
            done(link);
        }
    }
    sqlite3_stmt* key = prepare("INSERT INTO doc_keys(khash, link_id) VALUES (?1, ?2)");
    for (const KeyRow& k : keyRows(l)) {
        sqlite3_bind_int64(key, 1, k.khash);
        sqlite3_bind_int64(key, 2, k.link);
        done(key);
    }
    // Statements go before the connection, because sqlite3_close refuses to close while one is
    // still open.
    for (sqlite3_stmt* s : {user, session, record, link, key}) sqlite3_finalize(s);
    bool ok = sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return ok;
}

namespace {

// Runs one COPY from start to end. fill appends rows to the buffer and may send and clear it along
// the way; what is left goes out here. The connection is ready for the next command afterwards.
bool copyRows(PGconn* c, const char* sql, const std::function<void(std::string&)>& fill, std::string& error) {
    PGresult* r = PQexec(c, sql);
    bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ok) {
        error = PQerrorMessage(c);
        return false;
    }
    std::string buffer;
    fill(buffer);
    if (!buffer.empty()) PQputCopyData(c, buffer.data(), static_cast<int>(buffer.size()));
    PQputCopyEnd(c, nullptr);
    // The first result tells whether the server took the rows. The loop after it reads until null,
    // which libpq requires before another command can be sent.
    r = PQgetResult(c);
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = PQerrorMessage(c);
    PQclear(r);
    while ((r = PQgetResult(c))) PQclear(r);
    return ok;
}

}  // namespace

bool seedPostgres(const std::string& conninfo, const Layout& l, std::string& error) {
    {
        auto schema = svc::openPostgres(conninfo, 1, error);
        if (!schema) return false;
    }
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
        PQfinish(c);
        return false;
    }
    auto flushIfBig = [&](std::string& b) {
        // 8 << 20 is 8 MiB. Sending in pieces keeps memory low and the length within the int that
        // PQputCopyData takes.
        if (b.size() > (8 << 20)) {
            PQputCopyData(c, b.data(), static_cast<int>(b.size()));
            b.clear();
        }
    };
    bool ok = copyRows(
        c, "COPY users(id, name, email, pw_hash, pick, created) FROM STDIN",
        [&](std::string& b) {
            for (int64_t p = 0; p < l.players; ++p) {
                // In COPY's text format a tab separates columns and a newline ends the row. The
                // two tabs in a row leave the email an empty string, not NULL, which would be
                // written \N.
                b += std::to_string(p + 1) + "\t" + playerName(p) + "\t\tx\t" +
                     std::to_string(static_cast<int64_t>(randombytes_random()) << 30) + "\t0\n";
                flushIfBig(b);
            }
        },
        error);
    ok = ok &&
         copyRows(
             c, "COPY sessions(token_hash, user_id, expires, renewed) FROM STDIN",
             [&](std::string& b) {
                 for (int64_t p = 0; p < l.players; ++p) {
                     b += svc::sha256Hex(sessionToken(p)) + "\t" + std::to_string(p + 1) + "\t9000000000\t9000000000\n";
                     flushIfBig(b);
                 }
             },
             error);
    ok = ok && copyRows(
                   c, "COPY records(id, db, game_id, pa, pb, json, revision) FROM STDIN",
                   [&](std::string& b) {
                       for (int64_t m = 0; m < l.matches; ++m) {
                           std::string a = playerName(creatorOf(l, m)), o = playerName(opponentOf(l, m));
                           // The document text has no tab, newline or backslash in it, so it can
                           // go into the row without escaping.
                           b += std::to_string(m + 1) + "\tVUZORU\t" + gameId(m) + "\t" + std::min(a, o) + "\t" +
                                std::max(a, o) + "\t" + matchText(l, m) + "\t1\n";
                           flushIfBig(b);
                       }
                   },
                   error);
    ok = ok && copyRows(
                   c, "COPY links(id, db, collection, record_id) FROM STDIN",
                   [&](std::string& b) {
                       for (int64_t m = 0; m < l.matches; ++m) {
                           b += std::to_string(2 * m + 1) + "\tVUZORU\tgames_" + playerName(creatorOf(l, m)) + "\t" +
                                std::to_string(m + 1) + "\n";
                           b += std::to_string(2 * m + 2) + "\tVUZORU\tgames_" + playerName(opponentOf(l, m)) + "\t" +
                                std::to_string(m + 1) + "\n";
                           flushIfBig(b);
                       }
                   },
                   error);
    ok = ok && copyRows(
                   c, "COPY doc_keys(khash, link_id) FROM STDIN",
                   [&](std::string& b) {
                       for (const KeyRow& k : keyRows(l)) {
                           b += std::to_string(k.khash) + "\t" + std::to_string(k.link) + "\n";
                           flushIfBig(b);
                       }
                   },
                   error);
    if (ok) {
        // The rows brought their own ids and left the sequences untouched. Without setval the
        // service's first insert would draw an id that is already taken.
        PGresult* r = PQexec(c,
                             "SELECT setval('users_id_seq', (SELECT max(id) FROM users)); "
                             "SELECT setval('records_id_seq', (SELECT max(id) FROM records)); "
                             "SELECT setval('links_id_seq', (SELECT max(id) FROM links)); ANALYZE");
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) error = PQerrorMessage(c);
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

}  // namespace bench
