// Which implementation of an outside service runs is chosen once at start-up, never by the
// preprocessor: the game's folders hold no conditional compilation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Walks the listed source folders recursively and gathers each matching line of .h and .cpp files,
// so one failure reports all offenders together.
TEST(GameFolders, HoldNoConditionalCompilation) {
    const std::regex conditional(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b)");
    std::vector<std::string> offenders;
    for (const char* dir : {"app", "layout", "gameplay", "results", "menus", "online", "social", "records", "cloud"}) {
        const fs::path root = fs::path(TORVALO_SOURCE_DIR) / dir;
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::string line;
            // Counts from 1 as editors do, giving entries like "app/Logo.cpp:12: #if X".
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, conditional))
                    offenders.push_back(fs::relative(entry.path(), TORVALO_SOURCE_DIR).string() + ":" +
                                        std::to_string(number) + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}
