/*
 * Picks the game's writable and asset directories from options, environment values and defaults
 * that the caller passes in, the first usable one winning, and creates the writable one.
 */
#include "desktop/DataPaths.h"

#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"

namespace tvo::desktop {

namespace fs = std::filesystem;

std::string writableDirectory(const std::string& dataDirOption, const char* xdgDataHome, const char* home) {
    // Taken as given, without a check; a relative path stays relative to the working directory.
    if (!dataDirOption.empty()) return dataDirOption;
    // The base directory rules ignore a relative XDG_DATA_HOME.
    if (xdgDataHome && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "torvalo").string();
    if (home && home[0] == '/') return (fs::path(home) / ".local" / "share" / "torvalo").string();
    return "";
}

std::string assetsDirectory(const std::string& assetsOption, const std::string& programDir, const char* assetsEnv,
                            const std::string& builtInDir) {
    // With an error code, is_directory answers false for a path it cannot examine instead of
    // throwing.
    std::error_code ec;
    // A wrong explicit option yields "" rather than falling through to another pack, so the caller
    // can report it.
    if (!assetsOption.empty()) return fs::is_directory(assetsOption, ec) ? assetsOption : "";
    if (!programDir.empty()) {
        fs::path nextToProgram = fs::path(programDir) / ".." / "assets";
        if (fs::is_directory(nextToProgram, ec)) return fs::weakly_canonical(nextToProgram, ec).string();
    }
    if (assetsEnv && assetsEnv[0] && fs::is_directory(assetsEnv, ec)) return assetsEnv;
    if (!builtInDir.empty() && fs::is_directory(builtInDir, ec)) return builtInDir;
    return "";
}

bool makeDirectories(const std::string& dir, std::string& error) {
    // The data directory is the player's alone (0700): it holds the device's push id.
    return FileUtils::makePrivateDirectory(dir, error);
}

}  // namespace tvo::desktop
