// Screen 12, the trouble maker chooser, built when the hub is entered (z order 101, parked at the
// right edge) and released when it is left. Its three items arrive with the trouble maker flows.

#include "engine/Sprite.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::addTroubleMaker() {
    showTroubleMaker();
    setTouchEnabled(true);
}

void iphoneMainMenu::showTroubleMaker() {
    if (troubleMakerScreen) return;
    setTouchEnabled(false);
    troubleMakerScreen = addScreen(kScreenTroubleMaker, false, kTroubleMakerZ);
}

void iphoneMainMenu::removeTroubleMaker() {
    for (Sprite** marker : {&ownTroubleMarker, &oppTroubleMarker}) {
        if (*marker) (*marker)->removeFromParent();
        *marker = nullptr;
    }
}
