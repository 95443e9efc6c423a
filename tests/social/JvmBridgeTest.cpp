// The JNI layer in a real JVM: a Java class with the Android side's name and methods is
// compiled with javac, loads the (unsanitized) library and records what it is called with;
// the library's native callbacks are called back from Java.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/ServerProcess.h"
#include "state/BuildSettings.h"
#include "support/IdentityProviderStandIn.h"
#include "support/TempDir.h"

extern char** environ;

#ifdef TORVALO_JVMTEST_LIB_DIR

namespace {

struct ProcessResult {
    int status = -1;
    std::string out;
};

// Runs argv (looked up on PATH, no shell) and collects its standard output.
ProcessResult run(const std::vector<std::string>& args) {
    ProcessResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, size_t(n));
        waitpid(pid, &result.status, 0);
    }
    close(pipeFds[0]);
    return result;
}

// Compiles the driver with one variant of the Android side's class and runs it.
ProcessResult runVariant(const std::string& variant) {
    const TempDir classesDir("jvm");
    const std::string classes = classesDir.str();
    const std::string java = TORVALO_JVMTEST_JAVA_DIR;
    ProcessResult compiled = run({"javac", "-encoding", "UTF-8", "-d", classes,
                                  java + "/common/com/helper/facebook/BridgeMain.java",
                                  java + "/" + variant + "/com/helper/facebook/FacebookHelper.java"});
    if (compiled.status != 0) return compiled;
    return run(
        {"java", "-Djava.library.path=" TORVALO_JVMTEST_LIB_DIR, "-cp", classes, "com.helper.facebook.BridgeMain"});
}

// The lines of `text` that start with one of the prefixes, in order.
std::vector<std::string> linesStartingWith(const std::string& text, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        for (const char* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

template <class... Prefixes>
std::vector<std::string> linesStartingWith(const std::string& text, const char* prefix, Prefixes... more) {
    return linesStartingWith(text, {prefix, more...});
}

TEST(JvmBridge, CallsReachJavaWithTheirArgumentsAndCallbacksReachTheDelegate) {
    const ProcessResult r = runVariant("full");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(linesStartingWith(r.out, "CALL "), (std::vector<std::string>{
                                                     "CALL openActiveSession",
                                                     "CALL loginToFacebook",
                                                     "CALL logoutFromFacebook",
                                                     "CALL getFriendList",
                                                     "CALL getUserName",
                                                     "CALL getUserEmailID",
                                                     "CALL getUserFBID",
                                                     "CALL getAccessToken",
                                                     "CALL inviteFreind",
                                                     "CALL postMessageDialog My stop: 12.500 \xF0\x9F\x8F\x81",
                                                     "CALL openURL http://store.example.test/store",
                                                     "CALL challengeContact Beat 0:11.100",
                                                     "CALL isConnected",
                                                     "CALL showYesNoDialog Resign?|Match|1",
                                                 }));
    EXPECT_EQ(linesStartingWith(r.out, "ANSWER "), (std::vector<std::string>{
                                                       "ANSWER getFBUsername=Zo\xC3\xAB \xF0\x9F\x9A\x97",
                                                       "ANSWER getUserEmailID=zoe@example.test",
                                                       "ANSWER getUserFBID=",
                                                       "ANSWER getFBAccessToken=EAAT\xC3\xA9token",
                                                       "ANSWER isConnected=true",
                                                   }));
    // Callbacks wait for the next frame step and run there, on the thread that steps the game,
    // whichever thread called them: first login success and failure, logout success and the
    // friend list examples from the game thread, then a login and a list from a thread of the
    // Java side's own. The delegate dropped before the last login callback hears nothing.
    EXPECT_EQ(linesStartingWith(r.out, "LOGIN ", "FRIENDS ", "STEP"),
              (std::vector<std::string>{
                  "STEP",
                  "LOGIN 2",
                  "LOGIN 9",
                  "LOGIN 3",
                  "FRIENDS 1 2 [Ann=Ann] [Bo\xC3\xA9=Bo\xC3\xA9]",
                  "FRIENDS 1 1 [Ann=Ann]",
                  "FRIENDS 1 1 [=]",
                  "FRIENDS 0 0",
                  "STEP",
                  "LOGIN 2",
                  "FRIENDS 1 1 [Cy=Cy]",
                  "STEP",
              }));
    EXPECT_NE(r.out.find("DONE"), std::string::npos);
}

TEST(JvmBridge, MissingMethodsDoNothingAndGettersAnswerEmpty) {
    const ProcessResult r = runVariant("missing");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(linesStartingWith(r.out, "CALL "), (std::vector<std::string>{"CALL loginToFacebook"}))
        << "openURL(int) has the wrong signature and is not called";
    EXPECT_EQ(linesStartingWith(r.out, "ANSWER "), (std::vector<std::string>{
                                                       "ANSWER getFBUsername=",
                                                       "ANSWER getUserEmailID=",
                                                       "ANSWER getUserFBID=",
                                                       "ANSWER getFBAccessToken=",
                                                       "ANSWER isConnected=false",
                                                   }))
        << "a getter that throws answers empty too";
    EXPECT_NE(r.out.find("DONE"), std::string::npos);
}

// The hub inside a real JVM with a Java stand-in for the Android side, which answers sign-in,
// sign-out and friend lists from threads of its own through the native entry points; the cloud
// account is made on the real torvalo-server.
TEST(JvmBridge, TheHubSignsInWithFacebookListsFriendsChallengesOneAndSignsOut) {
    IdentityProviderStandIn provider("4711", "jvm-app-secret");
    ASSERT_TRUE(provider.isRunning());
    ServerProcess server;
    const std::string error = server.startWithProvider(provider.url(), "4711", "jvm-app-secret");
    ASSERT_TRUE(error.empty()) << error;
    const TempDir dataDir("jvm-hub"), classesDir("jvm");
    const std::string data = dataDir.str() + "/";
    const std::string classes = classesDir.str();
    const std::string java = TORVALO_JVMTEST_JAVA_DIR;
    const ProcessResult compiled = run({"javac", "-encoding", "UTF-8", "-d", classes,
                                        java + "/hub/com/helper/facebook/HubMain.java",
                                        java + "/hub/com/helper/facebook/FacebookHelper.java"});
    ASSERT_EQ(compiled.status, 0) << compiled.out;
    const ProcessResult r = run({"java", "-Djava.library.path=" TORVALO_JVMTEST_LIB_DIR,
                                 "-Dfacebook.token=" + provider.issue("7001"), "-cp", classes,
                                 "com.helper.facebook.HubMain", TORVALO_ASSET_DIR, data, server.url()});
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string cut = "Jenson But";  // the 15-character Facebook name cut to 10
    const std::string signedIn = "user=" + cut + " fb=1 userLogin=0 shown=" + cut;
    const std::vector<std::string> states = linesStartingWith(r.out, "STATE ", "TIMEOUT");
    ASSERT_EQ(states.size(), 5u) << r.out;
    EXPECT_EQ(states[0], "STATE signed-in screen=10 " + signedIn + " rows=[] pending= message=");
    EXPECT_EQ(states[1], "STATE friends screen=7 " + signedIn + " rows=[Ann,Bo\xC3\xA9,Cy] pending= message=");
    EXPECT_EQ(states[2], "STATE replaced screen=7 " + signedIn + " rows=[Dee,Eve] pending= message=");
    EXPECT_EQ(states[3], "STATE challenged screen=12 " + signedIn + " rows=[Dee,Eve] pending=Eve message=");
    EXPECT_EQ(states[4],
              "STATE signed-out screen=10 user=none fb=0 userLogin=0 shown=  rows=[Dee,Eve] pending=Eve "
              "message=Facebook: You have successfully Logout from Facebook!");
    EXPECT_EQ(linesStartingWith(r.out, "CALL "), (std::vector<std::string>{
                                                     "CALL loginToFacebook",
                                                     "CALL getUserName",
                                                     "CALL getAccessToken",
                                                     "CALL openActiveSession",
                                                     "CALL getFriendList",
                                                     "CALL inviteFreind",
                                                     "CALL logoutFromFacebook",
                                                 }));
    EXPECT_NE(r.out.find("DONE"), std::string::npos);
}

}  // namespace

#endif
