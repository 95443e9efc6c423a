// SIGINT and SIGTERM end the real `torvalo` program promptly, offscreen, whether a script is
// stepping the game or the frame loop is, and the game closes as a closed window closes it: its
// terminate hook writes the save file and the settings store is on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool packPresent() { return fs::exists(fs::path(TORVALO_ASSET_DIR) / "iphone5"); }

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program with `args`, its output into `out`.
pid_t spawn(const std::vector<std::string>& args, const fs::path& out) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    const std::string program = std::string(TORVALO_BINARY_DIR) + "/bin/torvalo";
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// The exit status within `seconds`, or -1 (the process is then killed).
int waitForExit(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(QuitSignal, SigintAndSigtermEndTheProgramPromptlySavingAsACloseDoes) {
    if (!packPresent()) GTEST_SKIP() << "the pack is not built";
    struct Case {
        int signo;
        bool inScript;  // the signal comes while a script line steps the game, else in the frame loop
    };
    for (const Case c : {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGTERM, false}, Case{SIGINT, false}}) {
        SCOPED_TRACE(std::string(c.signo == SIGINT ? "SIGINT" : "SIGTERM") +
                     (c.inScript ? " in a script" : " in the loop"));
        TempDir data;
        const fs::path script = data.path() / "run.txt", out = data.path() / "out.txt";
        const fs::path ready = data.path() / "ready.json";  // the script's output to a file is buffered
        std::ofstream(script) << "wait 1\nset quit_check string written\ndump " << ready.string() << "\n"
                              << (c.inScript ? "wait 100000\n" : "");
        std::vector<std::string> args = {"--offscreen", "--data-dir", data.str(), "--script", script.string()};
        if (!c.inScript)
            args.insert(args.end(), {"--screenshot", (data.path() / "never.png").string(), "--at", "100000"});
        const pid_t pid = spawn(args, out);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(ready)) << readFile(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the long part
        ASSERT_EQ(::kill(pid, c.signo), 0);
        EXPECT_EQ(waitForExit(pid, 5), 0) << readFile(out);
        EXPECT_NE(readFile(data.path() / "UserDefault.json").find("\"written\""), std::string::npos);
        EXPECT_TRUE(fs::exists(data.path() / "save")) << "the terminate hook writes the save file";
    }
}
