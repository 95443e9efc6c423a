// Argon2id password hashing off the request threads. A fixed number of hashing threads caps how many
// hashes (each holding `memoryBytes` of memory) run at once; jobs beyond a bounded queue are refused so
// a flood of sign-ins cannot exhaust memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/TaskPool.h"

namespace svc {

class PasswordHasher {
public:
    PasswordHasher(int threads, size_t maxQueued, uint64_t passes, size_t memoryBytes);

    // Runs `job` on a hashing thread; false (and the job dropped) when the queue is full.
    bool submit(std::function<void()> job);
    // Inside a job: the encoded hash ("" on failure), and a constant-time check against one.
    std::string hash(const std::string& password) const;
    bool verify(const std::string& encoded, const std::string& password) const;
    // A hash of a random password, checked against when the name is unknown so that a wrong name
    // takes as long as a wrong password.
    const std::string& decoy() const { return m_decoy; }
    void stop();

private:
    uint64_t m_passes;
    size_t m_memory;
    std::string m_decoy;
    TaskPool m_pool;
};

}  // namespace svc
