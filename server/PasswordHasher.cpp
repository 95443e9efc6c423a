#include "server/PasswordHasher.h"

#include <sodium.h>

#include "server/Text.h"

namespace svc {

PasswordHasher::PasswordHasher(int threads, size_t maxQueued, uint64_t passes, size_t memoryBytes)
    : passes_(passes), memory_(memoryBytes), decoy_(hash(randomHex(16))), pool_(threads, maxQueued) {}

bool PasswordHasher::submit(std::function<void()> job) { return pool_.submit(std::move(job)); }

std::string PasswordHasher::hash(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), passes_, memory_, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::stop() { pool_.stop(); }

}  // namespace svc
