// The command line, the data and pack directories, and the URL opener's hand-off.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/DataPaths.h"
#include "desktop/Options.h"
#include "desktop/SystemUrlOpener.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tvo::desktop;

// Each row is a command line with its expected verdict; rejected rows also name a piece of text
// the error has to contain, so a refusal for a different reason fails the test.
TEST(Options, AcceptsEveryOptionAndRejectsBadOnes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* errorPart;
    };
    // "nan" has a row of its own because number parsers such as strtod accept it, and it slips
    // past a plain "less than zero" test. A lone --at or --offscreen is well formed but refused
    // for lack of its partner option.
    const Case cases[] = {
        {{}, true, ""},
        {{"--offscreen", "--screenshot", "a.png", "--at", "7.5", "--script", "s.txt", "--data-dir", "/tmp/d",
          "--assets", "/tmp/a", "--window", "800x450"},
         true,
         ""},
        {{"--screenshot"}, false, "needs a value"},
        {{"--screenshot", "a.png", "--at", "soon"}, false, "seconds"},
        {{"--screenshot", "a.png", "--at", "-1"}, false, "seconds"},
        {{"--screenshot", "a.png", "--at", "nan"}, false, "seconds"},
        {{"--at", "3"}, false, "--at needs --screenshot"},
        {{"--offscreen"}, false, "--offscreen needs"},
        {{"--window", "10x10"}, false, "WIDTHxHEIGHT"},
        {{"--window", "800"}, false, "WIDTHxHEIGHT"},
        {{"--fullscreen"}, false, "unknown argument"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parseOptions(c.args, o, error), c.ok) << ::testing::PrintToString(c.args);
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
    Options o;
    std::string error;
    // Index 1 is the full command line, so a row inserted above it would shift this check to
    // another case.
    ASSERT_TRUE(parseOptions(cases[1].args, o, error));
    EXPECT_TRUE(o.offscreen);
    EXPECT_EQ(o.screenshotFile, "a.png");
    EXPECT_DOUBLE_EQ(o.atSeconds, 7.5);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 450);
}

TEST(DataPaths, WritableDirectoryFollowsOptionThenXdgThenHome) {
    struct Case {
        std::string option;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // An explicit option is used as it stands, while the other two sources get a torvalo directory
    // added. An empty or relative XDG value counts as unset, and with no source at all the result
    // is an empty string.
    const Case cases[] = {
        {"/my/dir", "/xdg", "/home/p", "/my/dir"},
        {"", "/xdg", "/home/p", "/xdg/torvalo"},
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/torvalo"},
        {"", "", "/home/p", "/home/p/.local/share/torvalo"},
        {"", nullptr, "/home/p", "/home/p/.local/share/torvalo"},
        {"", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(writableDirectory(c.option, c.xdg, c.home), c.expected) << c.expected;
}

TEST(DataPaths, PackIsFoundNextToTheProgramBeforeTheFallbacks) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "build" / "bin");
    fs::create_directories(tmp.path() / "build" / "assets");
    fs::create_directories(tmp.path() / "env-pack");
    fs::create_directories(tmp.path() / "built-in");
    // Ends in a slash, the form in which SDL_GetBasePath reports a program's directory.
    std::string bin = (tmp.path() / "build" / "bin").string() + "/";
    std::string env = (tmp.path() / "env-pack").string();
    std::string builtIn = (tmp.path() / "built-in").string();

    EXPECT_EQ(assetsDirectory(env, bin, nullptr, builtIn), env) << "--assets wins";
    EXPECT_EQ(assetsDirectory((tmp.path() / "missing").string(), bin, nullptr, builtIn), "")
        << "a wrong --assets is an error, not a silent fallback";
    // The pack beside bin wins although the environment names another one. Paths compare by their
    // text, so the result must already be free of ".." to equal the canonical path.
    EXPECT_EQ(fs::path(assetsDirectory("", bin, env.c_str(), builtIn)), fs::canonical(tmp.path() / "build" / "assets"));
    // No assets directory lies beside env-pack, so the search next to the program finds nothing
    // and the fallbacks get their turn: first the environment, then the built-in path.
    std::string elsewhere = (tmp.path() / "env-pack").string();
    EXPECT_EQ(assetsDirectory("", elsewhere, env.c_str(), builtIn), env);
    EXPECT_EQ(assetsDirectory("", elsewhere, nullptr, builtIn), builtIn);
    EXPECT_EQ(assetsDirectory("", elsewhere, nullptr, "/no/such/dir"), "");
}

TEST(SystemUrlOpener, OnlyWebAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    // "--help" matters because the address becomes an argument of another program, which could
    // take it for an option.
    const Case cases[] = {
        {"https://example.org/page?a=1&b=2", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemUrlOpener::isOpenable(c.url), c.ok) << c.url;
}

TEST(SystemUrlOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    TempDir tmp;
    fs::path out = tmp.path() / "args.txt";
    fs::path program = tmp.path() / "opener";
    {
        // The inner block closes the script before it is started; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream s(program);
        // Each argument is printed in brackets on its own line, so a split address would show up
        // as several lines. Output goes to a .part file and is then renamed, so once the final
        // name exists its content is complete.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out.string() << ".part'\nmv '"
          << out.string() << ".part' '" << out.string() << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    SystemUrlOpener opener(program.string());
    // A shell would expand the $(...) and backticks and cut the command at the semicolon; the
    // address has to arrive unchanged.
    const std::string url = "https://example.org/?q=$(touch%20x);echo`id`";
    opener.open(url);
    opener.open("file:///etc/passwd");  // refused, never started
    // The opener runs as a separate process, so the test polls for its file for up to 500 * 10 ms
    // = 5 s.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "[" + url + "]\n");
    // The file can appear shortly before the script exits, so reap() is repeated until no child is
    // counted as running.
    for (int i = 0; i < 500 && opener.runningCount() > 0; ++i) {
        opener.reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opener.runningCount(), 0u);
}
