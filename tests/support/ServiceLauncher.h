// The build's torvalo-server as a child process on an ephemeral loopback port, for every test that
// talks to the real service. It starts `torvalo-server --listen 127.0.0.1:0 ...`, reads the one
// "listening on HOST:PORT" line the server prints on its standard output (bounded wait; a server
// that exits or stays silent gives an error text saying so), and stops it with SIGTERM, then
// SIGKILL if it does not exit in time. The server's standard error goes to a log file when one is
// given (appended to, so restarts keep the earlier lines), otherwise nowhere.
//
// Storage: SQLite in `dataDir` by default; a PostgreSQL conninfo when asked for one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tvo::test {

class ServiceLauncher {
public:
    struct Options {
        std::string dataDir;            // --data: the folder of the SQLite database and the keys
        std::string postgres;           // a conninfo: --database postgresql:CONNINFO instead of SQLite
        std::vector<std::string> args;  // anything else, after the storage arguments
        std::string logFile;            // the server's standard error; empty: discarded
        std::chrono::milliseconds startWait{30000};
        std::chrono::milliseconds stopWait{30000};
    };

    // The build's server program.
    static std::string binary();

    ServiceLauncher() = default;
    ~ServiceLauncher() { stop(); }
    ServiceLauncher(const ServiceLauncher&) = delete;
    ServiceLauncher& operator=(const ServiceLauncher&) = delete;

    // Starts the server and waits for its address; an error text, empty when it is up. A server
    // still running from an earlier start is stopped first.
    std::string start(const Options& options);
    // SIGTERM, a bounded wait, then SIGKILL. The exit status, or -1 when it was killed or not running.
    int stop();
    // SIGKILL at once, as a crash would.
    void kill9();

    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" once started (kept after a stop).
    const std::string& url() const { return m_url; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_url;
    std::chrono::milliseconds m_stopWait{30000};
};

}  // namespace tvo::test
