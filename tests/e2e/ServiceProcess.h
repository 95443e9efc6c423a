// The real torvalo-server on an ephemeral loopback port (tests/support's launcher), and driver
// processes run against it, each with its own data folder. Everything lives in one temporary folder
// removed at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RealReferee.h"
#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

class ServiceProcess {
public:
    ServiceProcess() = default;
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    const std::string& root() const { return m_root; }
    const std::string& url() const { return m_url; }

    // Starts the service with a cheap password hash and the build's referee (every round verified)
    // and waits (bounded) for its address line.
    bool start() {
        tvo::test::ServiceLauncher::Options options;
        options.dataDir = m_root + "/server";
        options.logFile = m_root + "/server.log";
        options.args = {"--password-hash-cost", "1:8", "--auth-limit", "1000:1000"};
        for (const std::string& arg : tvo::test::realRefereeArgs()) options.args.push_back(arg);
        std::filesystem::create_directories(options.dataDir);
        const std::string error = m_service.start(options);
        if (!error.empty()) std::ofstream(options.logFile, std::ios::app) << "test: " << error << "\n";
        m_url = m_service.url();
        return error.empty();
    }

    void stop() { m_service.stop(); }

    // The service said at its start that it replays every round's proof with a referee.
    bool verifiesRounds() const {
        std::ifstream in(m_root + "/server.log");
        std::stringstream log;
        log << in.rdbuf();
        return log.str().find("rounds verified by the referee") != std::string::npos;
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
    TempDir m_dir{"e2e"};  // declared first: removed after the service has stopped
    std::string m_root = m_dir.str();
    std::string m_url;
    tvo::test::ServiceLauncher m_service;
    int m_runs = 0;
};
