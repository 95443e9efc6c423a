// Screen 4, the round summary. It takes the hub's tap detection and has no tap targets of its own;
// its contents and the round submission arrive with the online match flows.

#include "engine/Log.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildSummaryScreen() {}

void iphoneMainMenu::touchInSummaryScreen(int phase, Touch* touch) { trackTap(phase, touch, nullptr); }

void iphoneMainMenu::submitScore() {
    log("MENU: online round submission is not part of this build yet; the round result stays in the settings");
}
