/*
 * Adds the game's commands to a script runner by handing it to each bot's or command group's own
 * register function, and builds "answer" from two callbacks that the front end supplies.
 */
#include "runtime/bots/GameCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/bots/AccountBot.h"
#include "runtime/bots/MatchBot.h"
#include "runtime/bots/ProofCommands.h"
#include "runtime/bots/StopBot.h"
#include "runtime/script/PushCommands.h"
#include "runtime/script/ScriptRunner.h"

namespace tvo::runtime {

void registerGameCommands(ScriptRunner& runner) {
    registerStopBot(runner);
    registerMatchBot(runner);
    registerAccountBot(runner);
    registerPushCommands(runner);
    registerProofCommands(runner);
}

void registerAnswerCommand(ScriptRunner& runner, std::function<bool()> isOpen, std::function<void(bool)> press) {
    runner.registerCommand("answer", [isOpen = std::move(isOpen), press = std::move(press)](
                                         ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        // Exactly one word, in lower case: "Yes" or an extra word gets the usage text.
        if (a.size() != 1 || (a[0] != "yes" && a[0] != "no")) return (e = "usage: answer yes|no", false);
        // Asked when the command runs, so `press` is not called without an open dialog.
        if (!isOpen()) return (e = "no dialog is shown", false);
        press(a[0] == "yes");
        return true;
    });
}

}  // namespace tvo::runtime
