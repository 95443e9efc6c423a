// Screen 8, the search result, and the two ways of finding an opponent (random and by name);
// they arrive with the match creation flows.

#include "engine/Log.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildSearchResultScreen() {}

void iphoneMainMenu::getAllUsers() { log("MENU: random opponents are not part of this build yet"); }

void iphoneMainMenu::searchUserPopup() { log("MENU: the opponent search is not part of this build yet"); }

void iphoneMainMenu::createGame(const std::string&) { log("MENU: match creation is not part of this build yet"); }

void iphoneMainMenu::actionRematch(Ref*) { log("MENU: rematches are not part of this build yet"); }
