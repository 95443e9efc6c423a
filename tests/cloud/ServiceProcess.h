// The real cloud service for the client tests: the build's torvalo-server started as a child process
// on an ephemeral loopback port with a fresh data folder, stopped with SIGTERM at the end. Its output
// goes to a log file in that folder; the bound address is read from there (bounded wait).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

class ServiceProcess {
public:
    static std::string binary() { return std::string(TORVALO_BINARY_DIR) + "/bin/torvalo-server"; }
    static bool available() { return ::access(binary().c_str(), X_OK) == 0; }

    // `staticFiles`: relative path -> contents, served read-only with --static.
    explicit ServiceProcess(const std::vector<std::pair<std::string, std::string>>& staticFiles = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvo-cloud-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        m_dir = pattern;
        for (const auto& [relative, contents] : staticFiles) {
            const std::filesystem::path path = std::filesystem::path(m_dir) / "static" / relative;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << contents;
        }
        start(!staticFiles.empty());
    }
    ~ServiceProcess() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // "http://127.0.0.1:PORT", or "" when the service did not come up.
    const std::string& url() const { return m_url; }
    std::string log() const {
        std::ifstream in(m_dir + "/service.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

private:
    void start(bool withStatic) {
        const std::string logPath = m_dir + "/service.log";
        const std::string data = m_dir + "/data";
        std::vector<std::string> args = {binary(), "--listen", "127.0.0.1:0", "--data", data};
        if (withStatic) {
            args.push_back("--static");
            args.push_back(m_dir + "/static");
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (m_pid < 0) return;
        const std::regex address(R"(127\.0\.0\.1:([0-9]+))");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch found;
            const std::string text = log();
            if (std::regex_search(text, found, address) && found[1] != "0") {
                m_url = "http://127.0.0.1:" + found[1].str();
                return;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string m_dir;
    std::string m_url;
    pid_t m_pid = -1;
};
