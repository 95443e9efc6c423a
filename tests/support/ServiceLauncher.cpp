/*
 * Runs the server program as a child process and learns its address from the first line it prints.
 * start() ends any earlier child, forks and executes the program with its standard output on a
 * pipe, then reads until a newline, the end of the output or the deadline. It returns an empty
 * string on success and a description of the failure otherwise. stop() asks the child to end and
 * falls back on kill9() when it takes too long. The three share m_pid, which is positive only
 * while there is a child to wait for.
 */
#include "support/ServiceLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace tvo::test {

namespace {

using Clock = std::chrono::steady_clock;

const char kAddressMark[] = "listening on ";

// Turns a waitpid status into words; a child that could not execute the program shows up as exit
// status 127.
std::string exitText(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

std::string ServiceLauncher::binary() { return std::string(TORVALO_BINARY_DIR) + "/bin/torvalo-server"; }

std::string ServiceLauncher::start(const Options& options) {
    stop();
    m_port = 0;
    m_url.clear();
    m_stopWait = options.stopWait;
    const std::string program = binary();
    if (::access(program.c_str(), X_OK) != 0) return "no server program at " + program;

    // Port 0 lets the system pick a free port, which is why the address has to be read back.
    std::vector<std::string> args{program, "--listen", "127.0.0.1:0"};
    if (!options.dataDir.empty()) args.insert(args.end(), {"--data", options.dataDir});
    if (!options.postgres.empty()) args.insert(args.end(), {"--database", "postgresql:" + options.postgres});
    args.insert(args.end(), options.args.begin(), options.args.end());
    // These pointers refer to the strings in args, which must not change from here until the child
    // has called execv.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* errorFile = options.logFile.empty() ? "/dev/null" : options.logFile.c_str();

    int out[2];
    // Close-on-exec keeps both pipe ends out of the server program; the copy made by dup2 does not
    // inherit the flag, so standard output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return "pipe failed";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        const int err = ::open(errorFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (err >= 0) ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (m_pid < 0) {
        ::close(out[0]);
        return "fork failed";
    }

    // The first line on standard output is the bound address.
    std::string text;
    std::string failure;
    // One deadline covers the whole wait, so output arriving in small pieces does not extend it.
    const auto deadline = Clock::now() + options.startWait;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            failure = "the server did not report its address within " + std::to_string(options.startWait.count()) +
                      " ms";
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop's start, where the deadline
        // decides.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // The end of the output is seen only because the parent closed its own copy of the write
        // end.
        if (n <= 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            // The child has been reaped, so the kill9() call below finds nothing to do.
            m_pid = -1;
            failure = "the server exited before reporting its address (" + exitText(status) + ")";
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (failure.empty()) {
        const std::string line = text.substr(0, text.find('\n'));
        const size_t colon = line.rfind(':');
        if (line.rfind(kAddressMark, 0) != 0 || colon == std::string::npos) {
            failure = "the server's first line is not its address: '" + line + "'";
        } else {
            m_port = std::atoi(line.c_str() + colon + 1);
            m_url = "http://" + line.substr(sizeof kAddressMark - 1);
        }
    }
    if (!failure.empty()) {
        kill9();
        if (!options.logFile.empty()) failure += "; its log: " + options.logFile;
    }
    return failure;
}

// Returns the exit status of a child that ended by itself in time, and -1 when none was running, a
// signal ended it or it had to be killed.
int ServiceLauncher::stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + m_stopWait;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill9();
    return -1;
}

// SIGKILL cannot be caught, so the blocking wait ends soon; it also reaps the child, leaving no
// zombie.
void ServiceLauncher::kill9() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

}  // namespace tvo::test
