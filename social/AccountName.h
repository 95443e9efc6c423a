// Names and e-mail addresses of game accounts, and the checks applied to names the cloud service
// sends back before the game stores or shows them.
#pragma once

#include <string>

namespace AccountName {

// Account names are at most this many characters; a longer typed name is cut.
inline constexpr size_t kMaxNameCharacters = 10;
// Longest user name or e-mail taken from a service answer (the service's own limit for names).
inline constexpr size_t kMaxServiceNameBytes = 64;
inline constexpr size_t kMaxServiceEmailBytes = 254;

// The typed name cut to its first 10 characters (UTF-8 characters, not bytes).
std::string userNameFrom(const std::string& typed);
// The whole typed name (before cutting) followed by the build's mail domain suffix.
std::string emailFrom(const std::string& typed);

// A user name from the service that the game may store, show and build collection names from:
// 1 to 64 bytes, no control characters. Anything else is skipped.
bool isUsableUserName(const std::string& name);
// The e-mail of a service record as stored: empty when it is too long or holds control characters.
std::string usableEmail(const std::string& email);

}  // namespace AccountName
