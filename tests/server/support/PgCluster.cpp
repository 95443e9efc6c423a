/*
 * Gives each caller a new PostgreSQL database, as a conninfo string that reaches the server
 * through its socket folder. The first successful call settles the cluster for the whole process:
 * the shared one if it answers, otherwise one started here through the pg-cluster script. A
 * cluster started here is stopped and its folder removed when the process exits. Databases are not
 * dropped one by one.
 */
#include "server/support/PgCluster.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/support/ServerProcess.h"

namespace servertest {

namespace {

std::string script() { return std::string(TORVALO_SOURCE_DIR) + "/tests/server/pg-cluster"; }

// The first line of the state folder's "socket" file, or "" when there is no such file, which
// reachable() takes as no cluster.
std::string socketDirIn(const std::string& state) {
    std::ifstream in(state + "/socket");
    std::string dir;
    std::getline(in, dir);
    return dir;
}

bool reachable(const std::string& socketDir) {
    if (socketDir.empty()) return false;
    std::string conninfo = "host=" + socketDir + " port=5432 user=postgres dbname=postgres connect_timeout=5";
    // PQconnectdb hands back an object even when the connection fails, so PQfinish is needed on
    // both paths.
    PGconn* c = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    return ok;
}

// A cluster this process started itself, stopped when the process exits.
struct OwnCluster {
    // Empty until this process starts a cluster, so the destructor leaves a shared one running.
    std::string state;
    ~OwnCluster() {
        if (!state.empty()) {
            std::string command = "'" + script() + "' stop '" + state + "' > /dev/null 2>&1";
            (void)std::system(command.c_str());
            removeTree(state);
        }
    }
};

std::string clusterSocket() {
    static std::mutex mutex;
    static OwnCluster own;
    static std::string socket;
    // Held through the start, so that threads asking at the same moment do not each start a
    // cluster.
    std::lock_guard<std::mutex> lock(mutex);
    if (!socket.empty()) return socket;
    std::string shared = socketDirIn(TORVALO_PG_STATE_DIR);
    if (reachable(shared)) return socket = shared;
    own.state = makeTempDir("pgstate");
    std::string command = "'" + script() + "' start '" + own.state + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return socket = socketDirIn(own.state);
}

}  // namespace

bool postgresMissing() {
    std::error_code ignored;
    // With the error code given, a missing folder yields an empty loop instead of an exception,
    // and the answer is true.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored))
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) return false;
    return true;
}

std::string freshPostgresDatabase(std::string& why) {
    std::string socket = clusterSocket();
    if (socket.empty()) {
        why = "cannot start PostgreSQL";
        return {};
    }
    std::string base = "host=" + socket + " port=5432 user=postgres";
    PGconn* c = PQconnectdb((base + " dbname=postgres").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        why = PQerrorMessage(c);
        PQfinish(c);
        return {};
    }
    unsigned char r[8];
    randombytes_buf(r, sizeof r);
    std::string name = "t_";
    // Takes the low four bits of each byte, so 0xa7 gives "7" and the name is "t_" plus eight hex
    // digits, valid in SQL without quotes.
    for (unsigned char b : r) name += "0123456789abcdef"[b & 15];
    bool ok = false;
    // Databases created at the same moment by parallel tests can collide on the template: try again.
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
        PGresult* res = PQexec(c, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        if (!ok) why = PQerrorMessage(c);
        PQclear(res);
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    PQfinish(c);
    // After a retry that worked, `why` still holds the earlier error, so callers must judge by the
    // returned string.
    return ok ? base + " dbname=" + name : std::string();
}

}  // namespace servertest
