// The session token of the signed-in player, kept in a file in the writable directory that only the
// user can read (never in the settings store, never logged), so a signed-in player stays signed in
// after a restart.
#pragma once

#include <string>

namespace tvo::cloud {

class CloudSession {
public:
    static const std::string& token();  // "" when nobody is signed in
    // Keeps the token in memory and writes the file; false when the token is malformed (then
    // nothing changes) or the file could not be written (the token then lasts until the game ends).
    static bool store(const std::string& token);
    static void clear();
    // File name inside the writable directory.
    static constexpr const char* kFileName = "cloud_session";

    // 1 to 512 characters of letters, digits and "-._~+/=": what may go into a header.
    static bool isTokenText(const std::string& text);
    // The next token() reads the file again, as a restarted game would.
    static void forgetCachedForTesting();
};

}  // namespace tvo::cloud
