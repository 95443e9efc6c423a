// The command line of the `torvalo` program.
#pragma once

#include <string>
#include <vector>

namespace tvo::desktop {

struct Options {
    bool offscreen = false;      // SDL's offscreen video driver and the software renderer
    std::string screenshotFile;  // PNG of the window written at `atSeconds` of simulated time
    double atSeconds = 0;
    bool atGiven = false;
    std::string scriptFile;  // driver script run before the screenshot
    std::string dataDir;     // writable directory (settings, save file)
    std::string assetsDir;   // the art and sound pack
    int windowWidth = 1136;
    int windowHeight = 640;
    bool engineDemo = false;  // the engine's demo scene instead of the game
    bool push = true;         // the window is a device for the game's push messages
    bool help = false;
};

// Parses argv[1..]; false with `error` naming the bad argument.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();

}  // namespace tvo::desktop
