// What the Android side's answers do once they reach native code. They arrive through the
// platform's Android side (platform/AndroidBridge.h), on the game thread inside a frame step.
#pragma once

#include <string>
#include <vector>

#include "social/FBFriend.h"

// Makes the functions below the receiver of the Android side's answers (once, at start-up).
void installFBCallbacks();

void loginFacebookCallback(bool success);
void logoutFacebookCallback(bool success);
void getFriendListCallback(bool success, const std::vector<FBFriend>& friends);
// kind 1: the resignation question; kind 2: the challenge question. Goes to the hub that is on
// screen (it registers with YesNoAnswerTarget while entered).
void yesNoDialogCallback(bool yes, int kind);
