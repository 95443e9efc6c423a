/*
 * Hashes and checks passwords with libsodium's Argon2id, and hands the jobs that do so to a
 * bounded thread pool.
 */
#include "server/PasswordHasher.h"

#include <sodium.h>

#include "server/Text.h"

namespace svc {

// The decoy is hashed with m_passes and m_memory, so both must stay declared before m_decoy.
PasswordHasher::PasswordHasher(int threads, size_t maxQueued, uint64_t passes, size_t memoryBytes)
    : m_passes(passes), m_memory(memoryBytes), m_decoy(hash(randomHex(16))), m_pool(threads, maxQueued) {}

bool PasswordHasher::submit(std::function<void()> job) { return m_pool.submit(std::move(job)); }

std::string PasswordHasher::hash(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), m_passes, m_memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
    // Salt and cost come from the encoded string, so hashes made with other settings still verify.
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::stop() { m_pool.stop(); }

}  // namespace svc
