// The session token of the signed-in player, kept in a file in the writable directory that only the
// user can read (never in the settings store), so a signed-in player stays signed in after a restart.
#pragma once

#include <string>

namespace cloud {

class CloudSession {
public:
    static const std::string& token();  // "" when nobody is signed in
    static void store(const std::string& token);
    static void clear();
    // File name inside the writable directory.
    static constexpr const char* kFileName = "cloud_session";
};

}  // namespace cloud
