// Sign-in rate limits, static files, the production password hash, a clean stop, and a log without
// secrets.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

// Keeps the service stopped after SetUp, since each test here starts m_server itself with flags
// the others must not see. A test then drives it through signed or unsigned clients, and where it
// needs what the service left behind it stops the process first and reads the log or the database.
// Data outlives a stop within one test, so a second start sees the accounts and rate-limit buckets
// of the first.
class Configured : public Service {
protected:
    bool startInSetUp() const override { return false; }
};

// Builds the JSON by plain concatenation, so a name or password must not hold quotes or
// backslashes.
std::string credentials(const std::string& name, const std::string& password) {
    return R"({"name":")" + name + R"(","password":")" + password + R"("})";
}

TEST_P(Configured, SignInsAreRateLimitedPerAddressAndPerAccount) {
    // The buckets live in the database, so the per-account half runs first: the address bucket it
    // leaves is full again under the address limit of the second half (the other order left it
    // empty, and a restart quicker than the refill of one token made the first call of the second
    // half fail).
    // Many per address, two a minute per account name.
    ASSERT_TRUE(startServer(m_server, {"--auth-limit", "1000:2"}));
    auto d = client();
    ASSERT_EQ(d->createUser("target").status, 200);  // one attempt on "target"
    // This wrong guess uses up the second and last attempt on "target". It answers 404, the same
    // status an unknown account gets below.
    EXPECT_EQ(d->call("POST", "/v1/sessions", credentials("target", "guess")).status, 404);
    // The password is right this time, yet the answer is 429: an exhausted account bucket refuses
    // the sign-in whatever the password is.
    EXPECT_EQ(d->call("POST", "/v1/sessions", credentials("target", "secret-pw")).status, 429);
    // Another name from the same address still gets through, which shows that the account bucket
    // ran out and not the address bucket.
    EXPECT_EQ(d->call("POST", "/v1/sessions", credentials("someone-else", "x")).status, 404);
    m_server.stop();

    // Three attempts a minute per address, many per account.
    ASSERT_TRUE(startServer(m_server, {"--auth-limit", "3:1000"}));
    auto c = client();
    // Each call uses a new name, so the three attempts add up for the address alone.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->call("POST", "/v1/sessions", credentials("n" + std::to_string(i), "x")).status, 404);
    Reply limited = c->call("POST", "/v1/sessions", credentials("n9", "x"));
    EXPECT_EQ(limited.status, 429);
    // atoi gives 0 for a missing or non-numeric header, so this check also fails when Retry-After
    // is absent.
    EXPECT_GE(std::atoi(limited.retryAfter.c_str()), 1) << "Retry-After: " << limited.retryAfter;
    // Creating an account draws on the same address bucket as signing in; otherwise this call
    // could get past the exhausted limit.
    EXPECT_EQ(c->call("POST", "/v1/users", R"({"name":"new","password":"p","email":"e"})").status, 429);
}

TEST_P(Configured, StaticFilesAreServedReadOnlyFromTheFolderOnly) {
    std::string root = m_dir + "/static";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/cars").c_str(), 0755);
    mkdir((root + "/cars/front").c_str(), 0755);
    std::ofstream(root + "/cars/front/FrontRightCar5.png") << "PNGDATA";
    std::ofstream(root + "/promotion") << R"({"link":"x"})";
    std::ofstream(m_dir + "/outside.txt") << "SECRET";
    // The link lies inside the served folder but points outside it, so checking the requested path
    // alone would not catch it.
    ASSERT_EQ(symlink((m_dir + "/outside.txt").c_str(), (root + "/link.txt").c_str()), 0);
    ASSERT_TRUE(startServer(m_server, {"--static", root}));
    auto c = client();
    Signing none;
    none.sign = false;
    Reply car = c->call("GET", "/cars/front/FrontRightCar5.png", "", none);
    EXPECT_EQ(car.status, 200);
    EXPECT_EQ(car.body, "PNGDATA");
    EXPECT_EQ(car.contentType, "image/png");
    EXPECT_EQ(c->call("GET", "/promotion", "", none).body, R"({"link":"x"})");
    EXPECT_EQ(c->call("HEAD", "/promotion", "", none).status, 200);
    // Covers plain dot segments, encoded dots, encoded slashes, the link, folders with and without
    // a slash, and a missing file. They share one status, so a reply does not tell a forbidden
    // path from an absent one.
    for (const char* path : {"/../outside.txt", "/cars/../../outside.txt", "/cars/%2e%2e/%2e%2e/outside.txt",
                             "/cars%2f..%2f..%2foutside.txt", "/link.txt", "/cars", "/cars/", "/", "/missing.png"}) {
        Reply r = c->call("GET", path, "", none);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << path;
    }
    EXPECT_EQ(c->call("POST", "/promotion", "x", none).status, 405);
}

// The stored hash of the one account, read from the database itself.
std::string storedHash(const std::string& database, const std::string& dir) {
    // Stays empty when the connection, the query or the row fails, and the caller's prefix check
    // then fails on it.
    std::string hash;
    if (database.rfind("postgresql:", 0) == 0) {
        // Skips the 11 characters of "postgresql:", which leaves the connection string libpq
        // expects.
        PGconn* c = PQconnectdb(database.substr(11).c_str());
        PGresult* r = PQexec(c, "SELECT pw_hash FROM users");
        // Demands exactly one row, so the test must create a single account. The text belongs to
        // the result and is copied before PQclear frees it.
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) hash = PQgetvalue(r, 0, 0);
        PQclear(r);
        PQfinish(c);
        return hash;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2((dir + "/torvalo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT pw_hash FROM users", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is open. Both calls accept the null pointers a failed open or prepare leaves.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return hash;
}

TEST_P(Configured, PasswordsAreKeptAsArgon2idHashesOfTheProductionCost) {
    std::vector<std::string> args = serverArgs({});
    // Removes the cost flag together with its value, so the service falls back on its own default
    // cost. The bound i + 1 < size guarantees that a value follows the flag.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--password-hash-cost")
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    ASSERT_TRUE(m_server.start(args, logFile()));
    ASSERT_EQ(client()->createUser("hashed", "correct horse").status, 200);
    m_server.stop();
    std::string hash = storedHash(m_database, m_dir);
    // The prefix pins Argon2id version 19 with 19456 KiB of memory and two passes. A change of the
    // default cost has to change this text too.
    EXPECT_EQ(hash.rfind("$argon2id$v=19$m=19456,t=2,", 0), 0u) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
}

TEST_P(Configured, NothingSecretIsLogged) {
    ASSERT_TRUE(startServer(m_server, {"--log-requests"}));
    auto alice = client();
    ASSERT_EQ(alice->createUser("alice", "hunter2-password").status, 200);
    auto again = client();
    Reply signIn = again->call("POST", "/v1/sessions", credentials("alice", "hunter2-password"));
    ASSERT_EQ(signIn.status, 200);
    // A request with a bad signature takes the refusal path, whose log lines must be as free of
    // secrets as those of accepted calls.
    Signing forged;
    forged.tamper = true;
    alice->call("GET", "/v1/users", "", forged);
    std::string device = jsonString(alice->call("POST", "/v1/push/registrations").json(), "token");
    // The device token is part of the path here, so logging the raw request target would reveal
    // it.
    alice->call("GET", "/v1/push/devices/" + device + "/messages?wait=0");
    m_server.stop();
    std::string log = readFile(logFile());
    // Proves that requests were logged at all; with an empty log the searches below would pass
    // without testing anything.
    EXPECT_NE(log.find("POST /v1/sessions -> 200"), std::string::npos) << log;
    for (const std::string& secret : {std::string("hunter2-password"), alice->token, jsonString(signIn.json(), "token"),
                                      device, std::string(TORVALO_CLOUD_SECRET_KEY), alice->lastNonce}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;
    }
}

TEST_P(Configured, SigtermAnswersWaitingRequestsAndStopsCleanly) {
    ASSERT_TRUE(startServer(m_server, {}));
    auto bob = client();
    ASSERT_EQ(bob->createUser("bob").status, 200);
    std::string device = jsonString(bob->call("POST", "/v1/push/registrations").json(), "token");
    Reply waited;
    auto poller = client();
    std::thread poll([&] { waited = poller->call("GET", "/v1/push/devices/" + device + "/messages?wait=60"); });
    // Gives the poll time to reach the service and start waiting, so that the stop meets an open
    // request.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(m_server.stop(), 0);
    // The thread writes `waited`, so it must be joined before the reply is read.
    poll.join();
    EXPECT_EQ(waited.status, 200) << "the long poll was answered before the service stopped";
    ASSERT_TRUE(startServer(m_server, {}));
    auto again = client();
    EXPECT_EQ(again->call("POST", "/v1/sessions", credentials("bob", "secret-pw")).status, 200) << "the data survived";
}

INSTANTIATE_TEST_SUITE_P(Engines, Configured, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
