// Argon2id password hashing off the request threads. A fixed number of hashing threads caps how many
// hashes (each holding `memoryBytes` of memory) run at once; jobs beyond a bounded queue are refused so
// a flood of sign-ins cannot exhaust memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc {

class PasswordHasher {
public:
    PasswordHasher(int threads, size_t maxQueued, uint64_t passes, size_t memoryBytes);
    ~PasswordHasher();

    // Runs `job` on a hashing thread; false (and the job dropped) when the queue is full.
    bool submit(std::function<void()> job);
    // Inside a job: the encoded hash ("" on failure), and a constant-time check against one.
    std::string hash(const std::string& password) const;
    bool verify(const std::string& encoded, const std::string& password) const;
    // A hash of a random password, checked against when the name is unknown so that a wrong name
    // takes as long as a wrong password.
    const std::string& decoy() const { return decoy_; }
    void stop();

private:
    void run();
    uint64_t passes_;
    size_t memory_;
    size_t maxQueued_;
    std::string decoy_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace svc
