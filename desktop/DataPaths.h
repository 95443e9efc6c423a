// Where the desktop game keeps its writable files and finds its art and sound pack.
#pragma once

#include <string>

namespace tvo::desktop {

// `--data-dir` if given, else $XDG_DATA_HOME/torvalo (an absolute XDG_DATA_HOME only),
// else $HOME/.local/share/torvalo; "" when none can be formed.
std::string writableDirectory(const std::string& dataDirOption, const char* xdgDataHome, const char* home);

// `--assets` if given, else ../assets next to the program's folder (build/<x>/bin -> build/<x>/assets),
// else $TORVALO_ASSETS, else the pack of the build tree; "" when none of them is a directory.
std::string assetsDirectory(const std::string& assetsOption, const std::string& programDir, const char* assetsEnv,
                            const std::string& builtInDir);

// Creates the directory and its parents (the ones it makes 0700, the directory itself tightened to
// 0700); false with `error` when it cannot.
bool makeDirectories(const std::string& dir, std::string& error);

}  // namespace tvo::desktop
