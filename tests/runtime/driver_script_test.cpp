// The headless host and the script runner on the engine demo scene, and the real driver binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cJSON.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "platform/recording/CallLog.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/EngineDemo.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/NodeSelector.h"
#include "runtime/script/ScriptRunner.h"
#include "runtime/script/StateDump.h"
#include "support/TempDir.h"

using tvo::runtime::GameHost;
using tvo::runtime::ScriptRunner;

namespace {

// With bootGame off the host doesn't start the game, which leaves the director free for the demo
// scene or for tests that need only settings.
GameHost::Options demoOptions() {
    GameHost::Options o;
    o.bootGame = false;
    return o;
}

// Puts the engine demo scene on a fresh host for each test and collects the runner's output in
// `out`. SetUp steps one frame, so the frame counts that the tests expect start from 1, not 0.
class DemoScript : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<GameHost>(demoOptions());
        tvo::Director::getInstance()->runWithScene(tvo::runtime::createEngineDemoScene());
        host->stepFrames(1);
        runner = std::make_unique<ScriptRunner>(*host, out);
    }
    void TearDown() override {
        // The runner was built on `*host` and is destroyed before it. `out` is a plain member
        // declared ahead of both, so it outlives the runner that writes to it.
        runner.reset();
        host.reset();
    }
    std::ostringstream out;
    std::unique_ptr<GameHost> host;
    std::unique_ptr<ScriptRunner> runner;
};

// Searches depth first, a node before its children, and returns the first match or null. A node
// without "children" ends the branch, since cJSON's loop runs zero times on a null array. The
// result points into the parsed dump and is valid only until that is deleted.
const cJSON* findByName(const cJSON* node, const char* name) {
    const cJSON* n = cJSON_GetObjectItemCaseSensitive(node, "name");
    if (cJSON_IsString(n) && std::string(n->valuestring) == name) return node;
    const cJSON* child;
    cJSON_ArrayForEach(child, cJSON_GetObjectItemCaseSensitive(node, "children")) {
        if (const cJSON* f = findByName(child, name)) return f;
    }
    return nullptr;
}

TEST_F(DemoScript, TapChangesTheLabelAndTheDumpShowsIt) {
    // The button is tapped twice through different selectors, first by name and then by the tag
    // path 3/7. The label reading "Taps: 2" in the dump shows that both reached the same node.
    ASSERT_TRUE(
        runner->runString("expect-scene Scene\n"
                          "expect-node class:MenuItemSprite\n"
                          "tap name:demo_button   # a comment\n"
                          "expect-text name:demo_label Taps: 1\n"
                          "tap tag:3/7\n"
                          "dump\n"))
        << runner->lastError();
    cJSON* dump = cJSON_Parse(out.str().c_str());
    ASSERT_NE(dump, nullptr) << out.str();
    const cJSON* scene = cJSON_GetObjectItemCaseSensitive(dump, "scene");
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(scene, "class")->valuestring, "Scene");
    const cJSON* label = findByName(scene, "demo_label");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(label, "text")->valuestring, "Taps: 2");
    const cJSON* button = findByName(scene, "demo_button");
    ASSERT_NE(button, nullptr);
    const cJSON* box = cJSON_GetObjectItemCaseSensitive(button, "box");
    EXPECT_EQ(cJSON_GetArraySize(box), 4);
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(button, "visible")));
    // Two taps of two frames each after the first frame.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(dump, "frame")->valuedouble, 5);
    cJSON_Delete(dump);
}

TEST_F(DemoScript, TimeTouchesAndSettings) {
    ASSERT_TRUE(
        runner->runString("wait 0.5\n"
                          "frames 3\n"
                          "down 1 284 64\n"
                          "up 1 284 64\n"
                          "frames 1\n"
                          "set flag bool true\n"
                          "set count int -3\n"
                          "set time float 1.5\n"
                          "set name string \"Max   Power\"\n"
                          "set plain string two words\n"
                          "get count\n"
                          "get name\n"
                          "get plain\n"
                          "get nothing\n"
                          "print done here\n"))
        << runner->lastError();
    // 1 frame from SetUp, 30 for the half second, 3 and then 1 make 35. The touch and settings
    // commands step no frames of their own; if one did, this sum would be off.
    EXPECT_EQ(tvo::Director::getInstance()->getFrameCount(), 1u + 30 + 3 + 1);
    EXPECT_EQ(runner->restOfLine(), "done here");
    // Quotes are dropped but the run of spaces inside them is kept. An unquoted string takes the
    // remaining words of its line, and an unset key prints without an equals sign.
    EXPECT_EQ(out.str(), "count=-3\nname=Max   Power\nplain=two words\nnothing unset\ndone here\n");
    auto* store = tvo::UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("flag"));
    EXPECT_FLOAT_EQ(store->getFloatForKey("time"), 1.5f);
    // The down and up, delivered on one frame, tapped the button.
    std::string error;
    auto* label = tvo::runtime::findNode("name:demo_label", &error);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(runner->runString("expect-text name:demo_label Taps: 1")) << runner->lastError();
}

TEST_F(DemoScript, FailuresNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"frames 1\nbogus 1 2\n", "line 2: unknown command 'bogus'"},
        {"\n# only a comment\ntap name:nothing\n", "line 3: tap: no node matches 'name:nothing'"},
        {"expect-scene Menu\n",
         "line 1: expect-scene: the running scene is Scene with main layer LayerColor, not Menu"},
        {"expect-text name:demo_label Taps: 9\n",
         "line 1: expect-text: name:demo_label shows 'Taps: 0', not 'Taps: 9'"},
        {"wait soon\n", "line 1: wait: bad number of seconds 'soon'"},
        {"set k bool maybe\n", "line 1: set: a bool is true or false, not 'maybe'"},
        {"set k colour red\n", "line 1: set: unknown type 'colour'"},
        {"down 1 2\n", "line 1: down: usage: down ID X Y"},
        {"answer yes\n", "line 1: answer: no yes/no dialog is pending"},
        {"textinput hello\n", "line 1: textinput: no edit box is being edited"},
        {"tap tag:3/x\n", "line 1: tap: bad tag 'x'"},
        {"expect-node id:4\n", "line 1: expect-node: selector 'id:4' is not tag:, name: or class:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(runner->runString(c.script));
        // rfind from position 0 can match only at the start, so this is a prefix test. A case may
        // therefore give just the beginning of a longer message, such as a usage line.
        EXPECT_EQ(runner->lastError().rfind(c.error, 0), 0u) << runner->lastError();
    }
    EXPECT_FALSE(runner->runFile("/nonexistent/script.txt"));
}

TEST_F(DemoScript, DialogsTextInputAndRegisteredCommands) {
    std::vector<bool> answers;
    auto* dialogs = tvo::platform::services().yesNoDialog;
    // Two dialogs are pending at once, and answers go to them in the order they were shown: "no"
    // to the first and "yes" to the second, which gives {false, true}.
    dialogs->show("Quit?", "Pit", 1, [&](bool yes) { answers.push_back(yes); });
    dialogs->show("Sure?", "Pit", 2, [&](bool yes) { answers.push_back(yes); });

    tvo::EditBox* box = tvo::EditBox::create(tvo::Size(200, 30));
    box->setName("entry");
    tvo::Director::getInstance()->getRunningScene()->addChild(box);
    // `textinput` writes to the box being edited, so editing has to begin before the script runs.
    // Without it the command fails, as the failure cases above show.
    box->beginEditing();

    int seen = 0;
    // The handler gets the arguments without the command's own name, so "count a b c" adds 3.
    // Returning false fails the script, and the runner puts the line number and command name
    // before the handler's error text.
    runner->registerCommand("count", [&](ScriptRunner&, const std::vector<std::string>& args, std::string& error) {
        seen += int(args.size());
        if (args.empty()) error = "needs arguments";
        return !args.empty();
    });
    ASSERT_TRUE(runner->runString("answer no\nanswer yes\ntextinput ab cd\ncount a b c\n")) << runner->lastError();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(box->getText(), "ab cd");
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(runner->runString("count"));
    EXPECT_EQ(runner->lastError(), "line 1: count: needs arguments");

    // The box still holds "ab cd" from the script, so only the changed flag can keep that text out
    // of the dump.
    box->setInputFlag(tvo::EditBox::InputFlag::Password);
    std::string dump = tvo::runtime::StateDump::toJson(false);
    EXPECT_EQ(dump.find("ab cd"), std::string::npos);  // a password is never dumped in clear
}

TEST(GameScript, ExpectSceneTellsTheGameScreensApartByTheirMainLayer) {
    std::ostringstream out;
    // Default options boot the real game, unlike the demo fixture.
    GameHost host;
    ASSERT_TRUE(host.isBooted());
    host.stepFrames(1);
    ScriptRunner runner(host, out);
    // Logo 4 s, splash 4.5 s, then the hub.
    EXPECT_TRUE(
        runner.runString("expect-scene Scene\n"
                         "expect-scene Logo\n"
                         "wait 4.1\n"
                         "expect-scene ZUV_FirstLoad\n"
                         "wait 5\n"
                         "expect-scene iphoneMainMenu\n"))
        << runner.lastError();
    EXPECT_FALSE(runner.runString("expect-scene iphoneInGame\n"));
    EXPECT_EQ(runner.lastError(),
              "line 1: expect-scene: the running scene is Scene with main layer iphoneMainMenu, not iphoneInGame");
}

TEST(StopBotReport, TimesAreWrittenAsTheGameShowsThem) {
    struct Case {
        float seconds;
        const char* text;
    };
    // 7.50004 is cut to three decimals and padded to two digits of seconds. 75.25 passes a minute
    // and becomes 1 minute and 15.250 seconds. A negative time stands for none and shows as a
    // dash.
    const Case cases[] = {{7.50004f, "07.500"}, {10.25f, "10.250"}, {75.25f, "1:15.250"}, {-1.0f, "-"}};
    for (const Case& c : cases) EXPECT_EQ(tvo::runtime::StopBot::shownTime(c.seconds), c.text) << c.seconds;
}

TEST(GameHostRun, SettingsPersistAcrossHostsWithTheSameDataDirAndBackgroundWrites) {
    std::string dir = (std::filesystem::temp_directory_path() / "tvo-host-test").string();
    // Clears what an earlier run may have left. Otherwise an old file could supply "kept" and hide
    // a failure to write it.
    std::filesystem::remove_all(dir);
    {
        auto o = demoOptions();
        o.writableDir = dir;
        GameHost host(o);
        EXPECT_EQ(host.writableDir(), dir + "/");
        tvo::UserDefault::getInstance()->setStringForKey("kept", "yes");
        host.background();  // written now, without a frame
        EXPECT_TRUE(std::filesystem::exists(dir + "/UserDefault.json"));
        host.foreground();
    }
    {
        // The first host is gone by now, so the value can only come from the file in the shared
        // directory. A directory named by the caller survives its host, unlike the temporary one
        // below.
        auto o = demoOptions();
        o.writableDir = dir;
        GameHost host(o);
        EXPECT_EQ(tvo::UserDefault::getInstance()->getStringForKey("kept"), "yes");
    }
    std::string temp;
    {
        GameHost host(demoOptions());  // a fresh temporary directory, removed at shutdown
        temp = host.writableDir();
        EXPECT_TRUE(std::filesystem::is_directory(temp));
        // The settings object is reached through a global getInstance, so this checks that it
        // follows the current host and doesn't carry values over from the previous one.
        EXPECT_FALSE(tvo::UserDefault::getInstance()->hasKey("kept"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(GameHost::framesFor(1.0), 60);
    // 0.01 s is 0.6 of a frame and must still give one frame, while zero gives none.
    EXPECT_EQ(GameHost::framesFor(0.01), 1);
    EXPECT_EQ(GameHost::framesFor(0), 0);
}

// Returns the driver's output and its error text in one string, split by a marker, so a test can
// search both at once. `status` is the raw value from pclose, not the exit code, or -1 if the pipe
// failed; callers only compare it with 0.
std::string runDriver(const std::string& args, const std::string& script, int& status) {
    TempDir scratch("driver-test");  // its own, so cases can run side by side
    const std::string dir = scratch.str();
    std::ofstream(dir + "/script.txt") << script;
    std::string cmd = std::string(TORVALO_BINARY_DIR) + "/bin/driver " + args + " --script " + dir + "/script.txt 2>" +
                      dir + "/stderr.txt";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = p ? ::pclose(p) : -1;
    // The error file is read after pclose, which waits for the driver to exit, so its last
    // messages are already there.
    std::ifstream err(dir + "/stderr.txt");
    std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    return out + "\n--stderr--\n" + errText;
}

TEST(DriverBinary, RunsTheEngineDemoScriptAndReportsAFailingLine) {
    int status = 0;
    std::string out = runDriver("--engine-demo", "tap name:demo_button\nexpect-text name:demo_label Taps: 1\ndump\n",
                                status);
    EXPECT_EQ(status, 0) << out;
    // The search includes the tab after the colon, so it depends on the dump's JSON layout as well
    // as on the label's text.
    EXPECT_NE(out.find("\"text\":\t\"Taps: 1\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"missingFiles\""), std::string::npos);

    out = runDriver("--engine-demo", "frames 2\nexpect-node name:absent\n", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("line 2: expect-node: no node matches 'name:absent'"), std::string::npos) << out;

    out = runDriver("--no-such-flag", "", status);
    EXPECT_NE(status, 0);
}

TEST(DriverBinary, KeepsItsDataDirectoryPrivateAndRunsQuietWhenAsked) {
    TempDir base("driver-modes");
    const std::string data = base.file("made/data");
    const std::string script = "set user_name string ana\nbackground\nforeground\n";
    // The driver inherits this mask. With 0 nothing is removed from the modes it asks for, so the
    // private modes checked below must come from the driver itself and not from the tester's
    // shell. The mask belongs to the whole process and is put back before the first ASSERT, which
    // could leave the test early.
    const mode_t oldMask = ::umask(0);
    int status = 0;
    std::string out = runDriver("--engine-demo --data-dir " + data, script, status);
    ::umask(oldMask);
    ASSERT_EQ(status, 0) << out;
    // Keeps only the permission bits. A path that can't be read gives 0, which matches none of the
    // expected modes, so a file that was never made fails the check too.
    auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(base.file("made")), 0700u);
    EXPECT_EQ(mode(data), 0700u);
    EXPECT_EQ(mode(data + "/UserDefault.json"), 0600u);
    EXPECT_NE(out.find("[tvo] SETTINGS:"), std::string::npos) << "the engine logs by default: " << out;

    // The second run reuses the directory made by the first. `--quiet` has to silence the engine's
    // log lines only: the memory report and the statistics must still appear. Ten frames at 60 a
    // second give the 0.166667 simulated seconds.
    out = runDriver("--engine-demo --quiet --stats --data-dir " + data, script + "frames 9\nmemory\n", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("[tvo]"), std::string::npos) << out;
    EXPECT_NE(out.find("memory: resident_kib="), std::string::npos) << out;
    // The one frame before the script and the nine it asked for.
    EXPECT_NE(out.find("driver: frames=10 simulated_s=0.166667"), std::string::npos) << out;
}

TEST(RecorderLogs, ACappedLogKeepsTheNewestCallsAndStaysBounded) {
    // The cap is static and so applies beyond this log. It is set back to 0, meaning no cap, ahead
    // of the size check that follows the loop, because a failing ASSERT returns at once and would
    // leave the cap on for later tests.
    tvo::platform::CallLog::setMaxKept(10);
    tvo::platform::CallLog log;
    for (int i = 0; i < 1000; ++i) {
        log.record("playEffect", {std::to_string(i)});
        // The bound is twice the cap, so a log may grow past 10 and drop old calls in batches
        // instead of on each record.
        ASSERT_LE(log.calls().size(), 20u);
    }
    tvo::platform::CallLog::setMaxKept(0);
    ASSERT_GE(log.calls().size(), 10u);
    EXPECT_EQ(log.calls().back().args[0], "999");
    // The log may hold from 10 to 20 calls here, so the index counts back from the end. With calls
    // 0 to 999 recorded, the tenth from last is 990.
    EXPECT_EQ(log.calls()[log.calls().size() - 10].args[0], "990") << "the newest ten, in order";
    for (int i = 0; i < 100; ++i) log.record("playEffect");
    // At least 10 kept calls plus 100 new ones make 110. With the cap still on, the size would
    // have stayed at 20 or less.
    EXPECT_GE(log.calls().size(), 110u) << "uncapped again";
}

}  // namespace
