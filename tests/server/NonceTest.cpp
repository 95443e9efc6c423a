// Request nonces are kept in the database on every engine: a request captured before the service
// stops (or is killed) is refused after it starts again, a nonce is refused with any time stamp of the
// window (also when the two stamps fall into different generations of the nonce tables), and a
// PostgreSQL database of an earlier version keeps the nonces it held.
#include <libpq-fe.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "server/NonceGuard.h"
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class Nonces : public Service {};

struct SentCall {
    std::string method, target;
    bool withSession;
    Signing replay;
};

TEST_P(Nonces, ARestartForgetsNoNonce) {
    auto alice = player("alice");
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", matchDoc("RESTARTED", "alice", "bob")).status, 200);
    const std::pair<const char*, bool> stops[] = {{"stopped", false}, {"killed", true}};
    for (auto [how, kill] : stops) {
        SCOPED_TRACE(how);
        std::vector<SentCall> sent = {{"GET", "/v1/db/VUZORU/games_alice/find?key=game_id&value=RESTARTED", true, {}},
                                      {"GET", "/v1/users/alice", true, {}},
                                      {"POST", "/v1/push/registrations", false, {}}};
        for (SentCall& c : sent) {
            TestClient once(m_server.baseUrl());
            if (c.withSession) once.token = alice->token;
            ASSERT_EQ(once.call(c.method, c.target).status, 200) << c.target;
            c.replay.time = once.lastTime;
            c.replay.nonce = once.lastNonce;
        }
        if (kill)
            m_server.kill9();
        else
            m_server.stop();
        ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
        for (const SentCall& c : sent) {
            TestClient again(m_server.baseUrl());
            if (c.withSession) again.token = alice->token;
            EXPECT_EQ(again.call(c.method, c.target, "", c.replay).status, 401)
                << c.method << " " << c.target << " replayed after the service was " << how;
        }
    }
}

// Two time stamps of the window whose expiries lie on either side of a generation boundary (waiting a
// few seconds where none is near enough).
std::pair<int64_t, int64_t> stampsAcrossGenerations() {
    // Expiries (stamp + window) run from now to now + 2 windows; `slack` keeps both stamps inside the
    // window for the seconds the calls take.
    const int64_t window = 300, g = svc::NonceGuard::kGenerationSeconds, margin = 2, slack = 5;
    for (;;) {
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        int64_t boundary = (now + margin + slack + g - 1) / g * g;
        if (boundary <= now + 2 * window - margin - slack)
            return {boundary - margin - window, boundary + margin - window};
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

TEST_P(Nonces, ANonceIsRefusedWithAnyTimeStampOfTheWindow) {
    auto alice = player("alice");
    auto [early, late] = stampsAcrossGenerations();
    for (auto [first, second] : {std::pair{early, late}, std::pair{late, early}}) {
        Signing once;
        once.time = first;
        ASSERT_EQ(alice->call("GET", "/v1/users/alice", "", once).status, 200);
        Signing again;
        again.time = second;
        again.nonce = alice->lastNonce;
        EXPECT_EQ(alice->call("GET", "/v1/users/alice", "", again).status, 401)
            << "stamped " << first << ", then " << second;
        EXPECT_EQ(alice->call("POST", "/v1/push/registrations", "", again).status, 401)
            << "stamped " << first << ", then " << second << " without a session";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Nonces, ::testing::Values("sqlite", "postgresql"), engineName);

// A database made before the nonce tables: the nonces its old table holds are still refused.
class NonceUpgrade : public Service {
protected:
    bool startInSetUp() const override { return false; }
};

TEST_P(NonceUpgrade, NoncesOfAnEarlierVersionAreKept) {
    const std::string conninfo = m_database.substr(std::string("postgresql:").size());
    PGconn* conn = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    const std::string nonce = "00112233445566778899AABBCCDDEEFF";
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::string sql =
        "CREATE UNLOGGED TABLE nonces(nonce TEXT PRIMARY KEY, expires BIGINT NOT NULL); "
        "CREATE INDEX nonces_expires ON nonces(expires); "
        "INSERT INTO nonces VALUES ('" +
        nonce + "', " + std::to_string(now + 300) + "), ('0123', " + std::to_string(now - 5) + ")";
    PGresult* r = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);

    ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
    auto c = client();
    Signing old;
    old.time = now;
    old.nonce = nonce;
    EXPECT_EQ(c->call("POST", "/v1/push/registrations", "", old).status, 401);
    EXPECT_EQ(c->call("POST", "/v1/push/registrations").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, NonceUpgrade, ::testing::Values("postgresql"), engineName);

}  // namespace
}  // namespace servertest
