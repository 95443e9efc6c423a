// The real torvalo-server of this build as a child process on an ephemeral loopback port, with its
// own data folder (SQLite), the build's development keys and cheap password hashes. It prints the
// address it bound; the tests point the game's cloud client at it. Stopped and cleaned up in the
// destructor. Waits are bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

class ServerProcess {
public:
    ServerProcess() {
        char pattern[] = "/tmp/torvalo-accounts-server-XXXXXX";
        if (char* dir = mkdtemp(pattern)) m_data = dir;
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0) ::close(m_out);
        std::error_code ec;
        if (!m_data.empty()) std::filesystem::remove_all(m_data, ec);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server and waits for its "listening on HOST:PORT" line. Returns an error text,
    // empty on success.
    std::string start() {
        const std::string binary = std::string(TORVALO_BINARY_DIR) + "/bin/torvalo-server";
        if (::access(binary.c_str(), X_OK) != 0) return "no server binary at " + binary;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return "pipe failed";
        m_pid = ::fork();
        if (m_pid < 0) return "fork failed";
        if (m_pid == 0) {
            ::dup2(pipeFds[1], 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) ::dup2(devnull, 2);
            ::close(pipeFds[0]);
            ::execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--data", m_data.c_str(),
                    "--password-hash-cost", "1:8", "--auth-limit", "1000:1000", "--threads", "2",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        m_out = pipeFds[0];
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0) return "the server exited at start";
            text.append(buffer, size_t(n));
            const size_t at = text.find("listening on ");
            const size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                m_url = "http://" + text.substr(at + 13, end - at - 13);
                return {};
            }
        }
        return "the server did not report its address within 30 s";
    }

    const std::string& url() const { return m_url; }

private:
    std::string m_data;
    std::string m_url;
    pid_t m_pid = -1;
    int m_out = -1;
};
