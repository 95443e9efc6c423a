// What the Android side's answers do once they reach native code; the JNI entry points
// and the desktop and recording bridges call these on the main thread.
#pragma once

#include <string>
#include <vector>

#include "social/FBFriend.h"

void loginFacebookCallback(bool success);
void logoutFacebookCallback(bool success);
void getFriendListCallback(bool success, const std::vector<FBFriend>& friends);
// kind 1: the resignation question; kind 2: the challenge question. Goes to the hub.
void yesNoDialogCallback(bool yes, int kind);
