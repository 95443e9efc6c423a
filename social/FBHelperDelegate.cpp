/*
 * Forwards a screen's requests to the platform's Android side and takes the screen out of the
 * callback registry when it is destroyed.
 */
#include "social/FBHelperDelegate.h"

#include "platform/Services.h"
#include "social/FBSocialObject.h"

namespace {

// Fetched anew for each call, so a replaced implementation takes effect at once; one must be
// installed before the first call. This is the platform's interface, a separate type from the
// global AndroidBridge.
tvo::platform::AndroidBridge& android() { return *tvo::platform::services().android; }

}  // namespace

// Does nothing if another delegate has registered since, so an old screen destroyed late leaves
// its successor in place.
FBHelperDelegate::~FBHelperDelegate() { FBSocialObject::sharedInstance()->unregister(this); }

void FBHelperDelegate::openFBSession() { android().openActiveSession(); }
void FBHelperDelegate::loginToFB() { android().loginToFacebook(); }
void FBHelperDelegate::logoutFromFB() { android().logoutFromFacebook(); }
void FBHelperDelegate::getFriendList() { android().getFriendList(); }
std::string FBHelperDelegate::getFBUsername() { return android().getUserName(); }
std::string FBHelperDelegate::getUserEmailID() { return android().getUserEmailID(); }
std::string FBHelperDelegate::getUserFBID() { return android().getUserFBID(); }
std::string FBHelperDelegate::getFBAccessToken() { return android().getAccessToken(); }
void FBHelperDelegate::invitFriends() { android().inviteFreind(); }
void FBHelperDelegate::postFBMessageDialog(const std::string& text) { android().postMessageDialog(text); }
void FBHelperDelegate::openURL(const std::string& url) { android().openURL(url); }
void FBHelperDelegate::challengeContact(const std::string& text) { android().challengeContact(text); }
bool FBHelperDelegate::isConnected() { return android().isConnected(); }
void FBHelperDelegate::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    // The answer comes back through YesNoAnswerTarget, not through this delegate's callbacks.
    android().showYesNoDialog(message, title, kind);
}
