// The build's own referee (bin/torvalo-referee replaying the game's proofs from the build's assets) as
// service options, so tests that play through the real service play verified rounds.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace tvo::test {

// True when this test was built with the address or undefined-behaviour sanitizer, as the referee
// then was too: its shadow memory does not fit under the pool's per-worker address-space limit.
constexpr bool builtWithSanitizers() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

inline std::string realRefereeBinary() { return std::string(TORVALO_BINARY_DIR) + "/bin/torvalo-referee"; }
inline std::string realRefereeAssets() { return std::string(TORVALO_BINARY_DIR) + "/assets"; }

inline bool realRefereeBuilt() {
    return ::access(realRefereeBinary().c_str(), X_OK) == 0 && ::access(realRefereeAssets().c_str(), R_OK) == 0;
}

// `--referee ... --referee-assets ...` (under the sanitizers no memory limit, a longer deadline); empty when the
// build has no referee, so the service then keeps rounds as posted.
inline std::vector<std::string> realRefereeArgs() {
    if (!realRefereeBuilt()) return {};
    std::vector<std::string> args{"--referee", realRefereeBinary(), "--referee-assets", realRefereeAssets()};
    // A sanitized replay runs several times slower than the default deadline allows for.
    if (builtWithSanitizers()) args.insert(args.end(), {"--referee-memory", "0", "--referee-deadline", "20000"});
    return args;
}

}  // namespace tvo::test
