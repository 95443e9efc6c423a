// The fixture of the service suite: a real torvalo-server on an ephemeral port, on the engine the test
// is instantiated with ("sqlite" or "postgresql"), with a cheap password hash and generous sign-in
// limits unless a test asks for others.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "server/support/TestClient.h"

namespace servertest {

class Service : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        m_dir = makeTempDir("svc");
        ASSERT_FALSE(m_dir.empty());
        if (GetParam() == "postgresql") {
            if (postgresMissing()) {
                GTEST_SKIP() << "PostgreSQL server binaries are not installed";
            }
            std::string why;
            std::string conninfo = freshPostgresDatabase(why);
            ASSERT_FALSE(conninfo.empty()) << why;
            m_database = "postgresql:" + conninfo;
        } else {
            m_database = "sqlite:" + m_dir + "/torvalo.sqlite";
        }
        if (startInSetUp()) {
            ASSERT_TRUE(startServer(m_server, {})) << readFile(logFile());
        }
    }

    void TearDown() override {
        m_server.stop();
        removeTree(m_dir);
    }

    virtual bool startInSetUp() const { return true; }

    std::vector<std::string> serverArgs(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"--database",
                                      m_database,
                                      "--password-hash-cost",
                                      "1:1",
                                      "--auth-limit",
                                      "100000:100000",
                                      "--db-connections",
                                      "3",
                                      "--threads",
                                      "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    bool startServer(ServerProcess& process, const std::vector<std::string>& extra) {
        return process.start(serverArgs(extra), logFile());
    }
    std::string logFile() const { return m_dir + "/server.log"; }

    std::unique_ptr<TestClient> client(const ServerProcess& process) {
        return std::make_unique<TestClient>(process.baseUrl());
    }
    std::unique_ptr<TestClient> client() { return client(m_server); }
    // A client signed in as a new account `name`.
    std::unique_ptr<TestClient> player(const std::string& name) {
        auto c = client();
        Reply r = c->createUser(name);
        EXPECT_EQ(r.status, 200) << r.body;
        return c;
    }

    std::string m_dir;
    std::string m_database;
    ServerProcess m_server;
};

// A match document as the game writes it: every value a string.
std::string matchDoc(const std::string& id, const std::string& user, const std::string& opp,
                     const std::string& state = "active", const std::string& nextMove = "");

// `json` with the given members set (in place when present, else appended).
std::string withMembers(const std::string& json, const std::vector<std::pair<std::string, std::string>>& members);

// Ids of the "documents" list of a reply, in order, and their JSON texts.
std::vector<std::string> documentIds(const Reply& r);
std::vector<std::string> documentTexts(const Reply& r);
long documentRevision(const Reply& r, size_t index);

std::string engineName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace servertest
