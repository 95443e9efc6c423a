/*
 * Hands proofs to child processes over pipes, with one thread owning one child at a time. submit()
 * queues a job; a thread in run() takes it, starts a child if it has none, lets replay() exchange
 * one line each way, and passes the result to the job's callback on that same thread. Only m_queue
 * and m_stopping are shared, under m_mutex; the Worker is local to run(), so its pid and pipes
 * need no lock. A failed replay leaves the Worker empty, which makes the next job spawn a new
 * child.
 */
#include "server/RefereePool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "server/Log.h"

namespace svc {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait forever". Part milliseconds are
// cut, so 0.6 ms left counts as 0.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Seconds of CPU the process has used (user + system), from /proc; 0 when unreadable.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name stands in parentheses and may itself hold spaces or ')', so the fields are
    // counted from the last one.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the command name: state is field 3, utime 14, stime 15.
    const char* p = line.c_str() + close + 2;
    unsigned long long utime = 0, stime = 0;
    // Eleven skipped fields (3 to 13) lead to utime and stime, which are in clock ticks: 250 + 50
    // at 100 ticks a second is 3.0 s.
    if (std::sscanf(p, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string exitText(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

}  // namespace

bool RefereePool::validProofText(const std::string& text, size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes || text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // '=' passes only as the last character, or as the one before it when the last is '=' too:
        // "QQ==" and "QUI=" pass, "QQ=Q" and "Q=Q=" do not. A newline never passes, which matters
        // because replay() ends a request with one.
        bool padding = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alpha && !padding) return false;
    }
    return true;
}

RefereePool::RefereePool(RefereeOptions options) : m_options(std::move(options)) {
    // A worker count below 1 still gives one thread. The children themselves start later, with the
    // first job each thread takes.
    for (int i = 0; i < (m_options.workers < 1 ? 1 : m_options.workers); ++i) m_threads.emplace_back([this] { run(); });
}

RefereePool::~RefereePool() { stop(); }

bool RefereePool::submit(std::string proof, Done done) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // On false, `done` is dropped without being called, so the caller has to answer the
        // request itself.
        if (m_stopping || m_queue.size() >= m_options.maxQueued) return false;
        m_queue.push_back({std::move(proof), std::move(done)});
    }
    m_ready.notify_one();
    return true;
}

void RefereePool::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    // Joining waits for the queue to drain, so stop() must not be called from a `done` callback:
    // that thread would be joining itself.
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

bool RefereePool::spawn(Worker& w, std::string& why) {
    int in[2], out[2], status[2];
    // Close-on-exec keeps a child forked by another pool thread from holding these pipe ends after
    // its exec, which would hide the end of file that replay() and the status read rely on.
    if (pipe2(in, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    // Everything the child needs is built before fork: after it only async-signal-safe calls run.
    std::vector<std::string> args{m_options.command, "--assets", m_options.assets};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const rlim_t cpu = rlim_t(m_options.cpuSeconds);
    const rlim_t memory = rlim_t(m_options.memoryMiB) * 1024 * 1024;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl() took effect, and then no signal would come; a
        // changed parent pid shows it.
        if (getppid() != parent) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        // The signal mask and ignored signals survive exec, so both are reset for the new program.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        // The soft limit raises SIGXCPU; the hard limit one second later kills a child that
        // ignores it.
        struct rlimit cpuLimit {
            cpu, cpu + 1
        };
        setrlimit(RLIMIT_CPU, &cpuLimit);
        if (memory > 0) {
            struct rlimit memoryLimit {
                memory, memory
            };
            setrlimit(RLIMIT_AS, &memoryLimit);
        }
        struct rlimit noCore {
            0, 0
        };
        setrlimit(RLIMIT_CORE, &noCore);
        // dup2() leaves close-on-exec off on descriptors 0 and 1, so these copies survive exec
        // while the original pipe ends close.
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        int error = errno;
        ssize_t written = write(status[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    // The parent drops the child's ends, or it would never see end of file: the status read below
    // would block after a successful exec, and a dead worker would look merely silent.
    close(in[0]);
    close(out[1]);
    close(status[1]);
    if (pid < 0) {
        why = std::strerror(errno);
        close(in[1]);
        close(out[0]);
        close(status[0]);
        return false;
    }
    // The status pipe closes unread when exec succeeded; it carries errno when it failed.
    int error = 0;
    ssize_t got;
    do got = read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(status[0]);
    if (got == sizeof error) {
        why = std::string("cannot run ") + m_options.command + ": " + std::strerror(error);
        close(in[1]);
        close(out[0]);
        // The failed child has already left through _exit(); waiting for it keeps it from staying
        // a zombie.
        waitpid(pid, nullptr, 0);
        return false;
    }
    w = Worker{};
    w.pid = pid;
    w.toChild = in[1];
    w.fromChild = out[0];
    return true;
}

void RefereePool::retire(Worker& w) {
    if (w.pid <= 0) return;
    close(w.toChild);
    close(w.fromChild);
    kill(w.pid, SIGKILL);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The reset sets pid to -1, so a second call does nothing and cannot signal a pid that has
    // since been reused.
    w = Worker{};
}

bool RefereePool::worn(const Worker& w) const {
    // The CPU limit counts over the child's whole life, so it is replaced between jobs before a
    // replay can run into it: with 120 s, once it has used more than 60 s. An unreadable usage
    // counts as 0 and keeps the worker.
    return w.pid > 0 && cpuSecondsOf(w.pid) > double(m_options.cpuSeconds) / 2;
}

RefereeResult RefereePool::replay(Worker& w, const std::string& proof) {
    RefereeResult result;
    auto fail = [&](const std::string& why) {
        int status = 0;
        std::string how = "it hung past the deadline";
        // Give a dying worker a moment to be reaped so the log says how it ended.
        if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
            how = exitText(status);
            close(w.toChild);
            close(w.fromChild);
            // The child is already reaped here, so clearing the Worker turns the retire() below
            // into a no-op.
            w = Worker{};
        }
        logLine("referee: a replay failed (%s; %s); the worker is replaced", why.c_str(), how.c_str());
        retire(w);
        result.kind = RefereeResult::Kind::Failed;
        result.message = why;
        return std::move(result);
    };
    // One deadline covers sending the proof and reading the answer. With the defaults a fresh
    // worker gets 2000 + 15000 ms, later replays 2000 ms.
    Clock::time_point deadline = Clock::now() +
                                 std::chrono::milliseconds(m_options.deadlineMs + (w.fresh ? m_options.bootMs : 0));
    w.fresh = false;
    std::string line = proof + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        pollfd p{w.toChild, POLLOUT, 0};
        int n = poll(&p, 1, msLeft(deadline));
        if (n == 0) return fail("the referee did not take the proof in time");
        if (n < 0 && errno == EINTR) continue;
        ssize_t k = write(w.toChild, line.data() + sent, line.size() - sent);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return fail("the referee stopped");
        sent += size_t(k);
    }
    for (;;) {
        size_t end = w.pending.find('\n');
        if (end != std::string::npos) {
            std::string answer = w.pending.substr(0, end);
            w.pending.erase(0, end + 1);
            Json parsed;
            if (parseBounded(answer, parsed) != JsonCheck::Ok || !cJSON_IsObject(parsed.get()))
                return fail("the referee's answer is not a JSON object");
            const cJSON* okMember = cJSON_GetObjectItemCaseSensitive(parsed.get(), "ok");
            if (cJSON_IsTrue(okMember)) {
                result.kind = RefereeResult::Kind::Replayed;
                result.answer = std::move(parsed);
            } else {
                // A refusal is a proper answer, so the worker stays in use, unlike after fail().
                const char* error = stringMember(parsed.get(), "error");
                result.kind = RefereeResult::Kind::Refused;
                result.message = error ? error : "the proof does not replay";
            }
            return result;
        }
        // Checked only while no full line is buffered, so an answer can pass the limit by one
        // read: at exactly 65536 bytes another 4096 may still come in and complete it.
        if (w.pending.size() > m_options.maxAnswerBytes) return fail("the referee's answer is too long");
        int left = msLeft(deadline);
        if (left == 0) return fail("the replay ran past its deadline");
        pollfd p{w.fromChild, POLLIN, 0};
        int n = poll(&p, 1, left);
        if (n == 0) return fail("the replay ran past its deadline");
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot wait for the referee");
        }
        char buffer[4096];
        ssize_t k = read(w.fromChild, buffer, sizeof buffer);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return fail("the referee stopped during the replay");
        w.pending.append(buffer, size_t(k));
    }
}

void RefereePool::run() {
    Worker worker;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Reached with an empty queue only when stopping, so jobs queued before stop() are
            // still replayed.
            if (m_queue.empty()) break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (worn(worker)) retire(worker);
        RefereeResult result;
        std::string why;
        if (worker.pid <= 0 && !spawn(worker, why)) {
            logLine("referee: cannot start a worker: %s", why.c_str());
            result.kind = RefereeResult::Kind::Unavailable;
            result.message = "no referee is available";
        } else {
            result = replay(worker, job.proof);
        }
        job.done(std::move(result));
    }
    retire(worker);
}

}  // namespace svc
