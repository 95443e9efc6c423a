#include "social/FBHelperDelegate.h"

#include "social/AndroidBridge.h"
#include "social/FBSocialObject.h"

FBHelperDelegate::~FBHelperDelegate() { FBSocialObject::sharedInstance()->unregister(this); }

void FBHelperDelegate::openFBSession() { androidBridge().openActiveSession(); }
void FBHelperDelegate::loginToFB() { androidBridge().loginToFacebook(); }
void FBHelperDelegate::logoutFromFB() { androidBridge().logoutFromFacebook(); }
void FBHelperDelegate::getFriendList() { androidBridge().getFriendList(); }
std::string FBHelperDelegate::getFBUsername() { return androidBridge().getUserName(); }
std::string FBHelperDelegate::getUserEmailID() { return androidBridge().getUserEmailID(); }
std::string FBHelperDelegate::getUserFBID() { return androidBridge().getUserFBID(); }
void FBHelperDelegate::invitFriends() { androidBridge().inviteFreind(); }
void FBHelperDelegate::postFBMessageDialog(const std::string& text) { androidBridge().postMessageDialog(text); }
void FBHelperDelegate::openURL(const std::string& url) { androidBridge().openURL(url); }
void FBHelperDelegate::challengeContact(const std::string& text) { androidBridge().challengeContact(text); }
bool FBHelperDelegate::isConnected() { return androidBridge().isConnected(); }
void FBHelperDelegate::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    androidBridge().showYesNoDialog(message, title, kind);
}
