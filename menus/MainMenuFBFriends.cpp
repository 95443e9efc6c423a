// Screen 7, the Facebook friends list, and the bridge callbacks the hub receives. The list and the
// sign-in flow arrive with the social flows; a tap on a friend is in MainMenuCreateGame.cpp. The
// hub's high-score and posting callbacks do nothing.

#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildFBFriendsScreen() {}

// The answer to new-match option 2, which switched hub touches off.
void iphoneMainMenu::fbLoginCallBack(int) { setTouchEnabled(true); }
void iphoneMainMenu::fbHighScoreCallback(int) {}
void iphoneMainMenu::fbPostMessageCallBack(int) {}
void iphoneMainMenu::fbPostScorecallback(int) {}
void iphoneMainMenu::fbGetFriendListCallback(int, const std::vector<FBFriend>&) {}
