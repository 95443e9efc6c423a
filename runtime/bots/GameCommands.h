// The game's script commands beside the runner's own: the stop, match and account bots and the push
// commands, as the driver, the desktop and the web page offer them; and "answer yes|no" for a front
// end that shows its own yes/no dialogs (the headless recorder answers through the runner itself).
#pragma once

#include <functional>

namespace tvo::runtime {

class ScriptRunner;

void registerGameCommands(ScriptRunner& runner);
// `isOpen` tells whether a question is shown; `press` presses its Yes (true) or No (false) button.
void registerAnswerCommand(ScriptRunner& runner, std::function<bool()> isOpen, std::function<void(bool)> press);

}  // namespace tvo::runtime
