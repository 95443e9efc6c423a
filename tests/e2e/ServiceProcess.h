// The real torvalo-server on an ephemeral loopback port, and driver processes run against it, each
// with its own data folder. Everything lives in one temporary folder removed at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

class ServiceProcess {
public:
    ServiceProcess() {
        char pattern[] = "/tmp/torvalo-e2e-XXXXXX";
        if (char* dir = mkdtemp(pattern)) m_root = dir;
    }
    ~ServiceProcess() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    const std::string& root() const { return m_root; }
    const std::string& url() const { return m_url; }

    // Starts the service with a cheap password hash and waits (bounded) for its address line.
    bool start() {
        const std::string log = m_root + "/server.log";
        std::filesystem::create_directories(m_root + "/server");
        m_pid = fork();
        if (m_pid == 0) {
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            (void)out;
            dup2(fileno(stdout), 2);
            const std::string bin = std::string(TORVALO_BINARY_DIR) + "/bin/torvalo-server";
            const std::string data = m_root + "/server";
            execl(bin.c_str(), bin.c_str(), "--listen", "127.0.0.1:0", "--data", data.c_str(), "--password-hash-cost",
                  "1:8", "--auth-limit", "1000:1000", static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line)) {
                const std::string mark = "listening on ";
                if (line.rfind(mark, 0) == 0) {
                    m_url = "http://" + line.substr(mark.size());
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // One driver run in the player's own data folder; the script's output lands in `output`.
    struct Run {
        pid_t pid = -1;
        std::string outputFile;
    };
    Run startDriver(const std::string& player, const std::string& script) {
        const std::string dir = m_root + "/" + player;
        std::filesystem::create_directories(dir + "/data");
        const std::string scriptFile = dir + "/script" + std::to_string(++m_runs) + ".txt";
        std::ofstream(scriptFile) << script;
        Run run;
        run.outputFile = dir + "/out" + std::to_string(m_runs) + ".txt";
        run.pid = fork();
        if (run.pid == 0) {
            FILE* out = std::freopen(run.outputFile.c_str(), "w", stdout);
            (void)out;
            dup2(fileno(stdout), 2);
            const std::string bin = std::string(TORVALO_BINARY_DIR) + "/bin/driver";
            const std::string data = dir + "/data";
            execl(bin.c_str(), bin.c_str(), "--data-dir", data.c_str(), "--cloud-url", m_url.c_str(), "--script",
                  scriptFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return run;
    }
    // Waits for the run; answers its exit status and output.
    static int finish(const Run& run, std::string& output) {
        int status = 0;
        waitpid(run.pid, &status, 0);
        std::ifstream in(run.outputFile);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void abandon(const Run& run) {
        if (run.pid > 0) kill(run.pid, SIGKILL);
    }
    int runDriver(const std::string& player, const std::string& script, std::string& output) {
        return finish(startDriver(player, script), output);
    }

private:
    std::string m_root, m_url;
    pid_t m_pid = -1;
    int m_runs = 0;
};
