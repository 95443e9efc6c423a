// The real torvalo-server of this build on an ephemeral loopback port (tests/support's launcher), with
// its own data folder (SQLite), the build's development keys and cheap password hashes. The tests
// point the game's cloud client at its address. Stopped and cleaned up in the destructor; waits are
// bounded.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

class ServerProcess {
public:
    // Starts the server and waits for its "listening on HOST:PORT" line. Returns an error text,
    // empty on success.
    std::string start(const std::vector<std::string>& extra = {}) {
        tvo::test::ServiceLauncher::Options options;
        options.dataDir = m_data.str();
        options.args = {"--password-hash-cost", "1:8", "--auth-limit", "1000:1000", "--threads", "2"};
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        return m_service.start(options);
    }
    // With Facebook sign-in verified by `provider` (a stand-in on loopback) for app `appId`; the app
    // secret goes to the server through its environment, as in a deployment.
    std::string startWithProvider(const std::string& provider, const std::string& appId, const std::string& secret) {
        setenv("TORVALO_IDENTITY_APP_SECRET", secret.c_str(), 1);
        return start({"--identity-provider", provider, "--identity-app-id", appId});
    }

    const std::string& url() const { return m_service.url(); }

private:
    TempDir m_data{"accounts-server"};  // declared first: removed after the server has stopped
    tvo::test::ServiceLauncher m_service;
};
