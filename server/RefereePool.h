// The referee pool: worker processes that replay round proofs with the game's own simulation.
//
// Each worker runs `COMMAND --assets DIR`, boots once and then answers one JSON line on stdout for each
// proof line written to its stdin. The simulation is big code running on untrusted input, so it runs in
// its own processes: each child gets CPU-time and address-space limits (setrlimit before exec) and dies
// with the service; each replay gets a wall deadline. A worker that crashes, hangs past the deadline or
// answers something that is not one JSON line is killed and replaced, and only that one replay fails.
//
// Replays never run on the caller's thread: submit() queues the proof and returns at once (false when
// the queue is full: the service answers 503), and one thread per worker hands the answer to `done`.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Json.h"

namespace svc {

struct RefereeOptions {
    std::string command;  // the referee binary
    std::string assets;   // given as --assets
    int workers = 2;
    int deadlineMs = 2000;    // one replay, wall time
    int bootMs = 15000;       // added to a fresh worker's first replay: the game boots first
    int cpuSeconds = 120;     // RLIMIT_CPU of a worker; it is replaced when half is used up
    size_t memoryMiB = 1024;  // RLIMIT_AS of a worker; 0 leaves it unlimited (sanitizer builds)
    size_t maxQueued = 64;    // proofs waiting for a worker
    size_t maxAnswerBytes = 1 << 16;
};

struct RefereeResult {
    enum class Kind {
        Replayed,     // "ok":true; `answer` holds the whole answer
        Refused,      // "ok":false; `message` is the referee's error
        Failed,       // the worker crashed, hung or answered garbage; it has been replaced
        Unavailable,  // no worker could be started
    };
    Kind kind = Kind::Failed;
    Json answer;
    std::string message;
};

class RefereePool {
public:
    explicit RefereePool(RefereeOptions options);
    ~RefereePool();
    RefereePool(const RefereePool&) = delete;
    RefereePool& operator=(const RefereePool&) = delete;

    using Done = std::function<void(RefereeResult)>;
    // Queues one proof (base64 text without line breaks); false when the queue is full or stopped.
    bool submit(std::string proof, Done done);
    // Finishes the queued replays, then stops the workers.
    void stop();

    // True for text a worker may be given as one request line: the base64 alphabet and padding only.
    static bool validProofText(const std::string& text, size_t maxBytes);

private:
    struct Worker {
        pid_t pid = -1;
        int toChild = -1, fromChild = -1;
        bool fresh = true;  // nothing replayed yet: the first replay also waits for the boot
        std::string pending;
    };
    struct Job {
        std::string proof;
        Done done;
    };

    void run();
    bool spawn(Worker& w, std::string& why);
    void retire(Worker& w);
    RefereeResult replay(Worker& w, const std::string& proof);
    bool worn(const Worker& w) const;

    RefereeOptions m_options;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace svc
