// The real torvalo-server binary as a child process on an ephemeral loopback port.
#pragma once

#include <string>
#include <vector>

#include "support/ServiceLauncher.h"

namespace servertest {

// The shared launcher with the service suite's arguments: each test names its own --database.
class ServerProcess {
public:
    // Starts `torvalo-server --listen 127.0.0.1:0 args...` and waits (bounded) for its address; why it
    // failed goes to the log file too, so the tests that print the log on failure show it.
    bool start(const std::vector<std::string>& args, const std::string& logFile);
    // SIGTERM, then the exit status (-1 when it had to be killed).
    int stop() { return m_launcher.stop(); }
    void kill9() { m_launcher.kill9(); }
    bool running() const { return m_launcher.running(); }
    const std::string& baseUrl() const { return m_launcher.url(); }
    int port() const { return m_launcher.port(); }

private:
    tvo::test::ServiceLauncher m_launcher;
};

std::string serverBinary();
// A fresh temporary folder, removed by the caller.
std::string makeTempDir(const char* tag);
void removeTree(const std::string& path);
std::string readFile(const std::string& path);

}  // namespace servertest
