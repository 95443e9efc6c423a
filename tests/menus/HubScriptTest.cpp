// The driver's way: a script of taps by node name reaches a single-player stop from the splash and
// has the stop bot play it to the results.

#include <sstream>

#include "HubFixture.h"
#include "runtime/bots/StopBot.h"
#include "runtime/script/ScriptRunner.h"

using HubScriptTest = HubFixture;

TEST_F(HubScriptTest, ScriptPlaysAStopFromTheSplash) {
    std::ostringstream out;
    tvo::runtime::ScriptRunner runner(*host, out);
    tvo::runtime::registerStopBot(runner);
    const bool ok = runner.runString(R"(
# logo and splash
wait 9
expect-node class:iphoneMainMenu
tap name:newGameButton
wait 0.5
tap name:newMatchOption3
expect-node class:iphoneLoading
wait 3.1
expect-node class:iphoneInGame
bot stop
expect-node class:iphoneResults
)");
    EXPECT_TRUE(ok) << runner.lastError() << "\n" << out.str();
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerMode, true));
}
