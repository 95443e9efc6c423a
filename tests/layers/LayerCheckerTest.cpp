// The checks find what they should on small trees written for the case: each case names the files
// and the findings expected (a piece of each finding's text), and nothing else may be found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IncludeCycles.h"
#include "LayerRules.h"
#include "SourceTree.h"

namespace fs = std::filesystem;

namespace {

// Owns a temporary folder that holds one case's files, runs the checks on it and deletes it at the
// end. It cannot be copied, since two owners would delete the same folder.
class ScratchTree {
public:
    ScratchTree() {
        std::string pattern = (fs::temp_directory_path() / "tvo-layers-XXXXXX").string();
        // mkdtemp() writes the name it chose over the X's, so the pattern has to be a writable
        // string. If it fails, m_root stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data())) m_root = pattern;
    }
    ~ScratchTree() {
        // With an error code remove_all() reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ec;
        if (!m_root.empty()) fs::remove_all(m_root, ec);
    }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    void write(const std::string& file, const std::string& text) const {
        // An ofstream creates no folders, so those on the way to the file are made first.
        fs::create_directories((m_root / file).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before findings() reads the tree.
        std::ofstream(m_root / file) << text;
    }
    // Puts the results of all four checks into one list. An include can break several rules at
    // once and then appears once for each: engine/Director.cpp reaching menus/ breaks the engine's
    // folder rule and also points up from layer 0 to layer 6, which makes two findings.
    std::vector<std::string> findings() const {
        const SourceTree tree = SourceTree::read(m_root);
        std::vector<std::string> all;
        for (const Violation& v : layers::unplacedFiles(tree)) all.push_back(v.str());
        for (const Violation& v : layers::forbiddenIncludes(tree)) all.push_back(v.str());
        for (const Violation& v : layers::upwardIncludes(tree)) all.push_back(v.str());
        for (const IncludeCycle& c : layers::includeCycles(tree)) all.push_back(c.str());
        return all;
    }

private:
    fs::path m_root;
};

struct File {
    const char* name;
    const char* text;
};

// An empty expected list means that the tree must give no finding at all.
struct Case {
    const char* what;
    std::vector<File> files;
    std::vector<const char*> expected;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

}  // namespace

// Cases often hold files with empty text. They are there so that an include finds its target in
// the tree: the folder and layer checks pass over an include without a target, except for an SDL
// header, which is known by its spelling alone.
TEST(LayerChecks, FindEachForbiddenArrowAndNothingElse) {
    // In the clean tree, build/ has no place in the layer order, yet its generated file must give
    // no finding, so reading the tree has to leave that folder out. The case of the service and
    // the game expects one finding for each include and none for pointing up, because server/ lies
    // above engine/ and below cloud/.
    const std::vector<Case> cases = {
        {"a clean tree",
         {{"engine/Node.h", "#pragma once\n"},
          {"engine/Node.cpp", "#include \"Node.h\"\n#include <string>\n#include <libxml/parser.h>\n"},
          {"menus/Menu.cpp", "#include \"engine/Node.h\"\n#include \"gameplay/Game.h\"\n"},
          {"gameplay/Game.h", "#include \"state/Keys.h\"\n"},
          {"state/Keys.h", "#include \"platform/Audio.h\"\n"},
          {"platform/Audio.h", "#include \"engine/Node.h\"\n"},
          {"boot/Boot.cpp", "#include \"menus/Menu.h\"\n#include \"app/Shell.h\"\n"},
          {"desktop/Main.cpp", "#include <SDL.h>\n#include \"boot/Boot.h\"\n"},
          {"server/Api.cpp", "#include \"protocol/Sign.h\"\n"},
          {"protocol/Sign.h", "#pragma once\n"},
          {"build/asan/menus/Generated.cpp", "#include \"desktop/Main.h\"\n"}},
         {}},
        {"the engine reaching a screen, a line named",
         {{"engine/Director.cpp", "// the director\n\n  #  include \"menus/iphoneMainMenu.h\"\n"},
          {"menus/iphoneMainMenu.h", ""}},
         {"engine/Director.cpp:3: #include \"menus/iphoneMainMenu.h\": engine/ includes nothing outside engine/",
          "engine/Director.cpp:3: #include \"menus/iphoneMainMenu.h\": points up: engine/ (layer 0) includes "
          "menus/ (layer 6)"}},
        {"an include beside its file resolves there, not at the root",
         {{"platform/Audio.cpp", "#include \"state/Keys.h\"\n"}, {"platform/state/Keys.h", ""}, {"state/Keys.h", ""}},
         {}},
        {"platform's implementations keep platform's rule",
         {{"platform/jni/Bridge.cpp", "#include \"state/Keys.h\"\n"}, {"state/Keys.h", ""}},
         {"platform/ and its sub-folders include only engine/, platform/", "points up: platform/"}},
        {"SDL in game code, in either spelling",
         {{"gameplay/Game.cpp", "#include <SDL2/SDL_image.h>\n"}, {"app/Shell.cpp", "#include \"SDL_mixer.h\"\n"}},
         {"gameplay/Game.cpp:1: #include <SDL2/SDL_image.h>: no SDL below the front ends",
          "app/Shell.cpp:1: #include \"SDL_mixer.h\": no SDL below the front ends"}},
        {"a screen reaching the shell, the shell reaching a screen",
         {{"results/Pause.cpp", "#include \"app/Loading.h\"\n"},
          {"app/Loading.cpp", "#include \"results/Pause.h\"\n"},
          {"app/Loading.h", ""},
          {"results/Pause.h", ""}},
         {"results/Pause.cpp:1: #include \"app/Loading.h\": screens include neither app/ nor boot/",
          "results/Pause.cpp:1: #include \"app/Loading.h\": points up",
          "app/Loading.cpp:1: #include \"results/Pause.h\": app/ includes no screen"}},
        {"a non-screen folder reaching a screen, the game reaching a front end",
         {{"online/Match.cpp", "#include \"menus/Hub.h\"\n#include \"runtime/Host.h\"\n"},
          {"menus/Hub.h", ""},
          {"runtime/Host.h", ""}},
         {"online/Match.cpp:1: #include \"menus/Hub.h\": state/ and non-screen folders include no screen",
          "online/Match.cpp:1: #include \"menus/Hub.h\": points up",
          "online/Match.cpp:2: #include \"runtime/Host.h\": game folders include no desktop/",
          "online/Match.cpp:2: #include \"runtime/Host.h\": points up"}},
        {"boot included below the front ends",
         {{"app/Shell.cpp", "#include \"boot/Boot.h\"\n"}, {"boot/Boot.h", ""}},
         {"app/Shell.cpp:1: #include \"boot/Boot.h\": only front ends include boot/", "points up: app/"}},
        {"the service and the game reaching each other",
         {{"server/Api.cpp", "#include \"engine/Json.h\"\n"},
          {"cloud/Client.cpp", "#include \"server/Api.h\"\n"},
          {"engine/Json.h", ""},
          {"server/Api.h", ""}},
         {"server/Api.cpp:1: #include \"engine/Json.h\": server/ includes only protocol/ and server/",
          "cloud/Client.cpp:1: #include \"server/Api.h\": the game and what it builds on include nothing of server/"}},
        {"a cycle of three headers, and one apart from it",
         {{"state/A.h", "#include \"B.h\"\n"},
          {"state/B.h", "#include \"C.h\"\n"},
          {"state/C.h", "\n#include \"state/A.h\"\n"},
          {"state/D.h", "#include \"D.h\"\n"}},
         {"include cycle: state/A.h:1 -> state/B.h:1 -> state/C.h:2 -> state/A.h (files in the cycle group: "
          "state/A.h state/B.h state/C.h)",
          "include cycle: state/D.h:1 -> state/D.h"}},
        {"a folder the order does not place",
         {{"newfolder/X.cpp", ""}, {"Root.cpp", ""}},
         {"newfolder/X.cpp: newfolder/ has no place in the layer order",
          "Root.cpp: the root has no place in the layer order"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of one from adding findings to the next.
        ScratchTree tree;
        for (const File& file : c.files) tree.write(file.name, file.text);
        const std::vector<std::string> found = tree.findings();
        // The count catches findings that nobody expected and the search below catches missing
        // ones; neither is enough alone. Neither check stops the test, so one run reports on all
        // cases.
        EXPECT_EQ(found.size(), c.expected.size()) << c.what << ", found:\n" << joined(found);
        for (const char* expected : c.expected) {
            bool seen = false;
            // An expected piece may match any line, so the order in which the checks report does
            // not matter.
            for (const std::string& line : found) seen = seen || line.find(expected) != std::string::npos;
            EXPECT_TRUE(seen) << c.what << ": missing \"" << expected << "\", found:\n" << joined(found);
        }
    }
}
