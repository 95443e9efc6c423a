// The build refuses SDL in game and engine code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Runs the check as a CMake script on `root` and returns the shell's status, zero when the tree
// passes. The -D has to come before -P for the script to see it. Output is discarded because some
// cases are meant to fail.
int runCheck(const fs::path& root) {
    std::string cmd = std::string("'") + TORVALO_CMAKE_COMMAND + "' -DTORVALO_ROOT='" + root.string() + "' -P '" +
                      TORVALO_SOURCE_DIR + "/desktop/cmake/CheckNoSdlInGame.cmake' > /dev/null 2>&1";
    return std::system(cmd.c_str());
}
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}
}  // namespace

TEST(BuildGuard, SdlIncludeInGameCodeFailsTheCheck) {
    struct Case {
        const char* file;
        const char* text;
        bool fails;
    };
    // Merely mentioning SDL in a comment is allowed, and so is including it under desktop/.
    // Elsewhere both quote styles and a spaced-out "#  include" are caught.
    const Case cases[] = {
        {"gameplay/Clean.cpp", "#include \"engine/Node.h\"\n// SDL is not used here\n", false},
        {"desktop/Window.cpp", "#include <SDL.h>\n", false},
        {"gameplay/Bad.cpp", "#include <SDL.h>\n", true},
        {"engine/Bad.h", "  #  include \"SDL_mixer.h\"\n", true},
        {"menus/Bad.cpp", "#include <SDL2/SDL_image.h>\n", true},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so one case's bad file cannot fail the next.
        TempDir root;
        write(root.path() / c.file, c.text);
        EXPECT_EQ(runCheck(root.path()) != 0, c.fails) << c.file;
    }
    EXPECT_EQ(runCheck(TORVALO_SOURCE_DIR), 0) << "the project itself is clean";
}
