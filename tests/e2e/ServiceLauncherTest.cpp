// The shared launcher of the real service (tests/support/ServiceLauncher.h): it reports the port the
// server bound, stops it cleanly, and says why a server that cannot start did not come up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

using tvo::test::ServiceLauncher;

namespace {

bool acceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

TEST(ServiceLauncher, ReportsTheBoundPortAndStopsTheServerCleanly) {
    // Declared before the launcher, so it is destroyed after it: the folder outlives the server
    // that writes into it.
    TempDir data("launcher");
    ServiceLauncher service;
    ServiceLauncher::Options options;
    options.dataDir = data.str();
    options.logFile = data.file("server.log");
    // start() answers an empty string on success and the error text otherwise; the server's log is
    // printed beside a failure.
    ASSERT_EQ(service.start(options), "") << data.read("server.log");
    ASSERT_TRUE(service.running());
    ASSERT_GT(service.port(), 0);
    EXPECT_EQ(service.url(), "http://127.0.0.1:" + std::to_string(service.port()));
    EXPECT_TRUE(acceptsConnections(service.port()));
    EXPECT_EQ(service.stop(), 0) << "SIGTERM is a clean stop";
    EXPECT_FALSE(service.running());
}

// Passes a --database value the server refuses, so the process ends during start(). The error must
// tell of the exit and name the log file, where the server's own complaint is found.
TEST(ServiceLauncher, AServerThatCannotStartIsReportedAtOnceWithItsExit) {
    TempDir data("launcher");
    ServiceLauncher service;
    ServiceLauncher::Options options;
    options.dataDir = data.str();
    options.logFile = data.file("server.log");
    options.args = {"--database", "neither-sqlite-nor-postgresql"};
    const auto started = std::chrono::steady_clock::now();
    const std::string error = service.start(options);
    // A launcher that merely sat out its time limit would need the whole startWait, so finishing
    // within half of it shows the exit itself was noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, options.startWait / 2) << "no waiting for the bound";
    EXPECT_NE(error.find("exited before reporting its address"), std::string::npos) << error;
    EXPECT_NE(error.find(options.logFile), std::string::npos) << error;
    EXPECT_NE(data.read("server.log").find("--database"), std::string::npos) << "its complaint is in the log";
    EXPECT_FALSE(service.running());
    // With no server running, stop() gives -1, which keeps it apart from the 0 of a clean stop.
    EXPECT_EQ(service.stop(), -1);
}
