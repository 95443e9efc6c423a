/*
 * Brings the Android side's answers to the screen that should act on them. They enter either
 * through Receiver, which the platform layer calls, or by direct calls from a bridge, and both
 * ways end in the same free functions. Sign-in, sign-out and friend list answers go to the
 * delegate held by FBSocialObject, yes/no answers to the handler held by YesNoAnswerTarget.
 */
#include "social/FBCallbacks.h"

#include "engine/Log.h"
#include "platform/Services.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"
#include "social/YesNoAnswerTarget.h"

namespace {

// The screen the answers go to; an answer that finds none is logged and dropped.
FBHelperDelegate* registered(const char* answer) {
    // Looked up when the answer arrives, not when the request was made, so a screen registered in
    // between receives it.
    FBHelperDelegate* delegate = FBSocialObject::sharedInstance()->getFBHelperDelegate();
    if (!delegate) tvo::log("BRIDGE: %s arrived with no screen to take it; ignored", answer);
    return delegate;
}

// Adapts the platform's answer interface to the free functions; the friend list is split from text
// into records on the way.
class Receiver : public tvo::platform::AndroidAnswers {
public:
    void loginFinished(bool success) override { loginFacebookCallback(success); }
    void logoutFinished(bool success) override { logoutFacebookCallback(success); }
    void friendListArrived(bool success, const std::string& list) override {
        getFriendListCallback(success, parseFriendList(list));
    }
    void yesNoAnswered(bool yes, int kind) override { yesNoDialogCallback(yes, kind); }
};

}  // namespace

void installFBCallbacks() {
    // The static also makes a repeated call harmless to pending answers: the same receiver is set
    // again.
    static Receiver* receiver = new Receiver();  // never destroyed: answers may come during exit
    tvo::platform::setAndroidAnswers(receiver);
}

void loginFacebookCallback(bool success) {
    tvo::log("loginFacebookCallback success % d", success ? 1 : 0);
    FBHelperDelegate* delegate = registered("the sign-in answer");
    if (success) {
        if (delegate) delegate->fbLoginCallBack(2);
    } else {
        if (delegate) delegate->fbLoginCallBack(9);
        tvo::log("Error Login Failed");
    }
}

void logoutFacebookCallback(bool success) {
    if (success) {
        if (FBHelperDelegate* delegate = registered("the sign-out answer")) delegate->fbLoginCallBack(3);
    } else {
        // A failed sign-out goes to a message box and not to the delegate, so the screen gets no
        // code for it.
        tvo::platform::services().messageBox->show("Error", "Network Error");
    }
}

// A failure is passed on too, as result 0, so the screen can end its wait.
void getFriendListCallback(bool success, const std::vector<FBFriend>& friends) {
    if (!success) tvo::log("Get Frnd List Failed");
    if (FBHelperDelegate* delegate = registered("the friend list"))
        delegate->fbGetFriendListCallback(success ? 1 : 0, friends);
}

void yesNoDialogCallback(bool yes, int kind) {
    // Tested apart from deliver, which returns false both for no handler and for an unhandled
    // answer; the two get different log lines.
    if (!YesNoAnswerTarget::isSet()) {
        // The question outlived the hub: nothing to answer.
        tvo::log("BRIDGE: answer %s to question kind %d arrived with no hub to take it; ignored", yes ? "yes" : "no",
                 kind);
        return;
    }
    if (!YesNoAnswerTarget::deliver(yes, kind))
        tvo::log("BRIDGE: the hub has no action for answer %s to question kind %d; ignored", yes ? "yes" : "no", kind);
}
