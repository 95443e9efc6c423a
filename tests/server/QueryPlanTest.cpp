// A find by key must stay an index look-up however many documents there are: the service's own find
// query, planned by SQLite on the service's schema, searches indexes and never scans a table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "server/SqlDb.h"
#include "server/Store.h"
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

}  // namespace
}  // namespace servertest
