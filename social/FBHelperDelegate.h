// The Android side's callback interface, and the calls into it.
//
// The callbacks reach the delegate registered last with FBSocialObject, on the game thread. The
// calls go to the platform's Android side (platform/AndroidBridge.h), installed at start-up: JNI
// on the device, the desktop implementation in the desktop game, a recorder in headless tests.
#pragma once

#include <string>
#include <vector>

#include "social/FBFriend.h"

class FBHelperDelegate {
public:
    FBHelperDelegate() = default;
    FBHelperDelegate(const FBHelperDelegate&) = delete;
    FBHelperDelegate& operator=(const FBHelperDelegate&) = delete;
    // A delegate that goes away unregisters itself, so no callback reaches a destroyed screen.
    virtual ~FBHelperDelegate();

    // 2 = Facebook sign-in succeeded, 3 = sign-out succeeded, 9 = sign-in failed.
    virtual void fbLoginCallBack(int kind) {}
    virtual void fbHighScoreCallback(int value) {}
    virtual void fbPostMessageCallBack(int value) {}
    virtual void fbPostScorecallback(int value) {}
    // result 1 = success, 0 = failure.
    virtual void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) {}

    // Calls into the Android side (they do not use the object).
    void openFBSession();
    void loginToFB();
    void logoutFromFB();
    void getFriendList();
    std::string getFBUsername();
    std::string getUserEmailID();
    std::string getUserFBID();
    // The access token of the Facebook sign-in, for the cloud service to verify.
    std::string getFBAccessToken();
    void invitFriends();
    void postFBMessageDialog(const std::string& text);
    void openURL(const std::string& url);
    void challengeContact(const std::string& text);
    bool isConnected();
    void showYesNoDialog(const std::string& message, const std::string& title, int kind);

    // Native-only operations: nothing to do on this platform.
    void createNewFBSession() {}
    void setFBLoggedIn(bool) {}
    void getFBHighScores(int) {}
    void postScoreToFB(int) {}
    bool isFBLoggedIn() { return false; }
};
