// The `torvalo` program: the game in a window, or offscreen for screenshots.
#include <iostream>
#include <string>
#include <vector>

#include <SDL.h>

#include "desktop/DesktopApp.h"
#include "desktop/Options.h"

// Exit status: 2 for bad options, 1 when the start fails, 0 after the help text, otherwise what
// the run returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tvo::desktop::Options options;
    std::string error;
    if (!tvo::desktop::parseOptions(args, options, error)) {
        std::cerr << "torvalo: " << error << "\n" << tvo::desktop::usageText();
        return 2;
    }
    if (options.help) {
        std::cout << tvo::desktop::usageText();
        return 0;
    }
    std::string programDir;
    // SDL may return null, which leaves the directory empty. The string belongs to the caller, so
    // it is copied and then released with SDL_free.
    if (char* base = SDL_GetBasePath()) {
        programDir = base;
        SDL_free(base);
    }
    tvo::desktop::DesktopApp app;
    if (!app.start(options, programDir, error)) {
        std::cerr << "torvalo: " << error << "\n";
        return 1;
    }
    int code = app.run();
    app.shutdown();
    return code;
}
