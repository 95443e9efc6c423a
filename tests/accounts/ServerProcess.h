// The real torvalo-server of this build on an ephemeral loopback port (tests/support's launcher), with
// its own data folder (SQLite), the build's development keys and cheap password hashes. The tests
// point the game's cloud client at its address. Stopped and cleaned up in the destructor; waits are
// bounded.
#pragma once

#include <string>

#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

class ServerProcess {
public:
    // Starts the server and waits for its "listening on HOST:PORT" line. Returns an error text,
    // empty on success.
    std::string start() {
        tvo::test::ServiceLauncher::Options options;
        options.dataDir = m_data.str();
        options.args = {"--password-hash-cost", "1:8", "--auth-limit", "1000:1000", "--threads", "2"};
        return m_service.start(options);
    }

    const std::string& url() const { return m_service.url(); }

private:
    TempDir m_data{"accounts-server"};  // declared first: removed after the server has stopped
    tvo::test::ServiceLauncher m_service;
};
