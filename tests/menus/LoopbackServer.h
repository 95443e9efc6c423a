// A real HTTP server on loopback for the hub's downloads: python3's http.server serving a
// temporary directory, started as a child process and stopped in the destructor.
//
// The download addresses are build settings that name 127.0.0.1:8765, so every test that serves
// them takes an exclusive lock on a file named after the port first; tests of this folder running
// in parallel then take turns. Waits are bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class LoopbackServer {
public:
    static constexpr int kPort = 8765;

    LoopbackServer() {
        char pattern[] = "/tmp/torvalo-menus-www-XXXXXX";
        if (char* dir = mkdtemp(pattern)) m_root = dir;
    }
    ~LoopbackServer() { stop(); std::error_code ec; std::filesystem::remove_all(m_root, ec); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    const std::string& root() const { return m_root; }

    // Writes a file below the served directory ("cars/front/FrontRightCar5.png").
    void put(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(m_root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Takes the port lock, starts the server and waits until it accepts connections.
    // Returns an error text, empty on success.
    std::string start() {
        m_lock = ::open(("/tmp/torvalo-loopback-" + std::to_string(kPort) + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (m_lock < 0) return "cannot open the port lock file";
        const auto lockDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > lockDeadline) return "port lock still held after 240 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (answers()) return "port " + std::to_string(kPort) + " is already served by another program";
        m_pid = ::fork();
        if (m_pid < 0) return "fork failed";
        if (m_pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) { ::dup2(devnull, 1); ::dup2(devnull, 2); }
            const std::string port = std::to_string(kPort);
            ::execlp("python3", "python3", "-m", "http.server", "--bind", "127.0.0.1", port.c_str(),
                     "--directory", m_root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (answers()) return {};
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) { m_pid = -1; return "the server exited at start"; }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "the server did not answer within 15 s";
    }

    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_lock >= 0) { ::flock(m_lock, LOCK_UN); ::close(m_lock); m_lock = -1; }
    }

private:
    static bool answers() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(kPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::string m_root;
    pid_t m_pid = -1;
    int m_lock = -1;
};
