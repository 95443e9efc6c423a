// The real torvalo-server binary as a child process on an ephemeral loopback port.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `torvalo-server --listen 127.0.0.1:0 args...` and waits for its "listening on" line.
    bool start(const std::vector<std::string>& args, const std::string& logFile);
    // SIGTERM, then the exit status (-1 when it had to be killed).
    int stop();
    void kill9();
    bool running() const { return pid_ > 0; }
    const std::string& baseUrl() const { return baseUrl_; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string baseUrl_;
};

std::string serverBinary();
// A fresh temporary folder, removed by the caller.
std::string makeTempDir(const char* tag);
void removeTree(const std::string& path);
std::string readFile(const std::string& path);

}  // namespace servertest
