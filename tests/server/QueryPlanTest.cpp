// A find by key must stay an index look-up however many documents there are. On SQLite the service's
// own find query, planned on the service's schema, searches indexes and never scans a table. On
// PostgreSQL the statement the service prepares (planned generically, as a prepared statement is once
// it has run a few times) reads only the matching link: no sort, no scan of the documents' tables, no
// node reading more rows than match, and the find itself a handful of buffers however big the
// collection is.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cJSON.h>

#include <string>
#include <vector>

#include "server/NonceGuard.h"
#include "server/SqlDb.h"
#include "server/Store.h"
#include "server/Text.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"

namespace servertest {
namespace {

std::string plan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return "cannot prepare: " + std::string(sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))) + "\n";
    sqlite3_finalize(stmt);
    return out;
}

TEST(QueryPlans, FindsSearchIndexesOnly) {
    std::string dir = makeTempDir("plan");
    std::string path = dir + "/torvalo.sqlite", error;
    ASSERT_TRUE(svc::openSqlite(path, 1, error)) << error;  // the schema as the service creates it
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string queries[] = {svc::kFindByKeySql, svc::kFindAllSql};
    for (const std::string& sql : queries) {
        std::string p = plan(db, sql);
        EXPECT_EQ(p.find("SCAN"), std::string::npos) << sql << "\n" << p;
        EXPECT_NE(p.find("SEARCH"), std::string::npos) << sql << "\n" << p;
    }
    sqlite3_close(db);
    removeTree(dir);
}

// What a plan node and everything under it did.
struct PlanFacts {
    double mostRows = 0;  // the most rows any node returned in one loop
    long buffers = 0;     // shared buffers hit or read by the whole statement
    std::vector<std::string> nodes;
};

void walk(const cJSON* node, PlanFacts& facts) {
    const cJSON* type = cJSON_GetObjectItem(node, "Node Type");
    const cJSON* relation = cJSON_GetObjectItem(node, "Relation Name");
    if (cJSON_IsString(type))
        facts.nodes.push_back(std::string(type->valuestring) +
                              (cJSON_IsString(relation) ? std::string(" on ") + relation->valuestring : ""));
    const cJSON* rows = cJSON_GetObjectItem(node, "Actual Rows");
    // The statement's own top (a Result of one row per match) is not a read.
    if (cJSON_IsNumber(rows) && facts.nodes.size() > 1) facts.mostRows = std::max(facts.mostRows, rows->valuedouble);
    const cJSON* plans = cJSON_GetObjectItem(node, "Plans");
    for (const cJSON* child = plans ? plans->child : nullptr; child; child = child->next) walk(child, facts);
}

PlanFacts explain(PGconn* conn, const std::string& name, const std::string& arguments, std::string& text) {
    PlanFacts facts;
    PGresult* r = PQexec(conn,
                         ("EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) EXECUTE " + name + "(" + arguments + ")").c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        text = PQerrorMessage(conn);
        PQclear(r);
        return facts;
    }
    text = PQgetvalue(r, 0, 0);
    PQclear(r);
    cJSON* json = cJSON_Parse(text.c_str());
    const cJSON* top = cJSON_GetObjectItem(cJSON_GetArrayItem(json, 0), "Plan");
    if (top) {
        walk(top, facts);
        const cJSON* hit = cJSON_GetObjectItem(top, "Shared Hit Blocks");
        const cJSON* read = cJSON_GetObjectItem(top, "Shared Read Blocks");
        facts.buffers = static_cast<long>((hit ? hit->valuedouble : 0) + (read ? read->valuedouble : 0));
    }
    cJSON_Delete(json);
    return facts;
}

bool run(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    return ok;
}

std::string sqlLiteral(const std::string& text) { return "'" + text + "'"; }

TEST(QueryPlans, APostgresFindReadsOnlyTheMatchingLink) {
    if (postgresMissing()) GTEST_SKIP() << "PostgreSQL server binaries are not installed";
    std::string why, error;
    std::string conninfo = freshPostgresDatabase(why);
    ASSERT_FALSE(conninfo.empty()) << why;
    // The owner's collection holds many matches; the find names one of them.
    {
        auto db = svc::openPostgres(conninfo, 1, error);
        ASSERT_TRUE(db) << error;
        svc::Store store(*db);
        svc::UserRow alice;
        ASSERT_EQ(store.createUser("alice", "", "x", 1, svc::sha256Hex("token"), 1000, alice), svc::Outcome::Ok);
        std::vector<std::pair<std::string, std::string>> docs;
        for (int i = 0; i < 3000; ++i) {
            std::string id = "M" + std::to_string(i), opp = "p" + std::to_string(i % 50);
            std::string text = R"({"game_id":")" + id + R"(","game_user":"alice","game_opp":")" + opp +
                               R"(","game_state":"active"})";
            docs.emplace_back(i % 3 ? "games_alice" : "games_" + opp, text);
        }
        ASSERT_EQ(store.bulkInsert("VUZORU", docs), svc::Outcome::Ok);
    }
    PGconn* conn = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    ASSERT_TRUE(run(conn, "VACUUM ANALYZE"));
    ASSERT_TRUE(run(conn, "SET plan_cache_mode = force_generic_plan"));

    const std::string collection = "games_alice", value = "M2";
    const std::string keyHash = std::to_string(svc::documentKeyHash("VUZORU", collection, "game_id", value.c_str()));
    PGresult* p = PQprepare(conn, "find", svc::kFindByKeySql, 0, nullptr);
    ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(p);
    svc::NonceGuard::Key nonce;
    ASSERT_TRUE(svc::NonceGuard::keyOf("00112233445566778899aabbccddeeff", 2000000000, 1999999700, nonce));
    p = PQprepare(conn, "signed_find", svc::signedFindSql(nonce).c_str(), 0, nullptr);
    ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(p);

    struct Case {
        const char* statement;
        std::string arguments;
        long mostBuffers;
    };
    const Case cases[] = {
        {"find", keyHash + ", 'VUZORU', " + sqlLiteral(collection), 10},
        // With the nonce (its table and the other live one) and the session and its user beside it.
        {"signed_find",
         sqlLiteral(nonce.literal) + ", " + sqlLiteral(svc::sha256Hex("token")) + ", " + keyHash + ", 'VUZORU', " +
             sqlLiteral(collection) + ", 'alice'",
         30},
    };
    for (const Case& c : cases) {
        std::string text;
        PlanFacts facts = explain(conn, c.statement, c.arguments, text);
        ASSERT_FALSE(facts.nodes.empty()) << c.statement << ": " << text;
        EXPECT_LE(facts.mostRows, 1) << c.statement << " reads more rows than match\n" << text;
        EXPECT_LE(facts.buffers, c.mostBuffers) << c.statement << "\n" << text;
        // (The session's tables and the nonce tables of the test are small enough for a scan.)
        for (const std::string& node : facts.nodes) {
            EXPECT_NE(node, "Sort") << c.statement << "\n" << text;
            for (const char* table : {"doc_keys", "links", "records"})
                EXPECT_NE(node, std::string("Seq Scan on ") + table) << c.statement << "\n" << text;
        }
    }
    PQfinish(conn);
}

}  // namespace
}  // namespace servertest
