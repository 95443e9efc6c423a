// Faults the operator must see: a storage that fails is logged with its cause (once, not per request)
// and shown by GET /v1/health until it works again; a SQLite file emptied or overwritten is refused at
// start with a message naming it, unless the operator asks for a new database.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Health = Service;

// Runs one statement on the service's own database from outside, as an operator's mistake would.
bool runOutside(const std::string& database, const std::string& sql) {
    if (database.rfind("postgresql:", 0) == 0) {
        PGconn* c = PQconnectdb(database.substr(11).c_str());
        PGresult* r = PQexec(c, sql.c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(c);
        return ok;
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.substr(7).c_str(), &db) == SQLITE_OK &&
              sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

size_t occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST_P(Health, AFailingStorageIsLoggedOnceWithItsCauseAndShownByTheHealthCall) {
    auto ann = player("ann");
    Signing none;
    none.sign = false;
    Reply healthy = client()->call("GET", "/v1/health", "", none);
    EXPECT_EQ(healthy.status, 200);
    EXPECT_EQ(jsonString(healthy.json(), "storage"), "ok");

    ASSERT_TRUE(runOutside(m_database, "ALTER TABLE scores RENAME TO scores_moved"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ann->call("POST", "/v1/scores/matches_won", R"({"user":"ann","score":5})").status, 500);
    Reply failing = client()->call("GET", "/v1/health", "", none);
    EXPECT_EQ(failing.status, 503);
    EXPECT_EQ(jsonString(failing.json(), "storage"), "failing") << failing.body;
    std::string log = readFile(logFile());
    EXPECT_EQ(occurrences(log, "storage failing"), 1u) << log;
    EXPECT_NE(log.find("scores"), std::string::npos) << "the cause is named\n" << log;

    ASSERT_TRUE(runOutside(m_database, "ALTER TABLE scores_moved RENAME TO scores"));
    EXPECT_EQ(ann->call("POST", "/v1/scores/matches_won", R"({"user":"ann","score":5})").status, 200);
    EXPECT_EQ(client()->call("GET", "/v1/health", "", none).status, 200);
    EXPECT_NE(readFile(logFile()).find("storage ok again"), std::string::npos) << readFile(logFile());
}

INSTANTIATE_TEST_SUITE_P(Engines, Health, ::testing::Values("sqlite", "postgresql"), engineName);

// The start-up check reads a SQLite file; PostgreSQL keeps its own files.
class StartupCheck : public Service {
protected:
    bool startInSetUp() const override { return false; }
    std::string file() const { return m_dir + "/torvalo.sqlite"; }
    // A database with an account and a match, cleanly stopped (the write-ahead log folded back).
    void makeDatabase() {
        ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
        auto alice = player("alice");
        player("bob");
        ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", matchDoc("M1", "alice", "bob")).status, 200);
        ASSERT_EQ(m_server.stop(), 0);
    }
    off_t size() const {
        struct stat st {};
        return stat(file().c_str(), &st) == 0 ? st.st_size : -1;
    }
};

TEST_P(StartupCheck, AnEmptiedOrOverwrittenFileIsRefusedUnlessANewDatabaseIsAskedFor) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& file);
    };
    const Case cases[] = {
        {"emptied", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }},
        {"pages overwritten",
         [](const std::string& f) {
             std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(4096);
             std::string junk(3 * 4096, '\x5a');
             out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(m_dir);
        m_dir = makeTempDir("svc");
        m_database = "sqlite:" + file();
        makeDatabase();
        off_t before = size();
        c.damage(file());
        off_t damaged = size();
        EXPECT_FALSE(startServer(m_server, {}));
        std::string log = readFile(logFile());
        EXPECT_NE(log.find(file() + " is damaged"), std::string::npos) << log;
        EXPECT_NE(log.find("--new-database"), std::string::npos) << log;
        EXPECT_EQ(size(), damaged) << "the refused file is left as it was (before: " << before << ")";

        ASSERT_TRUE(startServer(m_server, {"--new-database"})) << readFile(logFile());
        EXPECT_EQ(client()->createUser("alice").status, 200) << "a new database";
        m_server.stop();
        EXPECT_NE(readFile(logFile()).find(file() + ".damaged-"), std::string::npos) << "the damaged file is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StartupCheck, ::testing::Values("sqlite"), engineName);

}  // namespace
}  // namespace servertest
