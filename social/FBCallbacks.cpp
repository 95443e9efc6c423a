#include "social/FBCallbacks.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"
#include "social/YesNoAnswer.h"

namespace {

FBHelperDelegate* registered() { return FBSocialObject::sharedInstance()->getFBHelperDelegate(); }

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
    static Receiver* receiver = new Receiver();  // never destroyed: answers may come during exit
    tvo::platform::setAndroidAnswers(receiver);
}

void loginFacebookCallback(bool success) {
    tvo::log("loginFacebookCallback success % d", success ? 1 : 0);
    FBHelperDelegate* delegate = registered();
    if (success) {
        if (delegate) delegate->fbLoginCallBack(2);
    } else {
        if (delegate) delegate->fbLoginCallBack(9);
        tvo::log("Error Login Failed");
    }
}

void logoutFacebookCallback(bool success) {
    if (success) {
        if (FBHelperDelegate* delegate = registered()) delegate->fbLoginCallBack(3);
    } else {
        tvo::platform::services().messageBox->show("Error", "Network Error");
    }
}

void getFriendListCallback(bool success, const std::vector<FBFriend>& friends) {
    if (!success) tvo::log("Get Frnd List Failed");
    if (FBHelperDelegate* delegate = registered()) delegate->fbGetFriendListCallback(success ? 1 : 0, friends);
}

void yesNoDialogCallback(bool yes, int kind) {
    tvo::Scene* running = tvo::Director::getInstance()->getRunningScene();
    if (!running) return;
    auto* hub = dynamic_cast<iphoneMainMenu*>(running->getChildByTag(iphoneMainMenu::kHubTag));
    if (!hub) return;  // the question outlived the hub: nothing to answer
    if (!answerYesNo(hub, yes, kind))
        tvo::log("BRIDGE: the hub has no action for answer %s to question kind %d; ignored", yes ? "yes" : "no", kind);
}
