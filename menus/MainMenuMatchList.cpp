// Screen 2, the match list. The hub builds the screen and its promotion tile (MainMenuPromotion.cpp);
// the list of matches and its loading arrive with the online match flows.

#include "engine/Log.h"
#include "engine/Touch.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildMatchListScreen() {}

void iphoneMainMenu::touchInMyGamesScreen(int phase, Touch* touch) {
    trackTap(phase, touch, nullptr);
    if (phase != kTouchEnded) return;
    // The promotion tile takes the touch before anything else, tap or drag.
    promoTileTapped(matchListScreen->convertToNodeSpace(touch->getLocation()));
}

void iphoneMainMenu::loadGames() {
    log("MENU: the online match list is not part of this build yet; staying on screen %d", currentScreen);
}
