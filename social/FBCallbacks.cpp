#include "social/FBCallbacks.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"

namespace {

FBHelperDelegate* registered() { return FBSocialObject::sharedInstance()->getFBHelperDelegate(); }

// The hub's answers to the two questions; a hub without one of them ignores that answer.
template <class Hub>
void answerHub(Hub* hub, bool yes, int kind) {
    if (kind == 1) {
        if (yes) {
            if constexpr (requires { hub->actionResignYes(); }) hub->actionResignYes();
        } else {
            if constexpr (requires { hub->actionResignNo(); }) hub->actionResignNo();
        }
    } else if (kind == 2 && yes) {
        if constexpr (requires { hub->actionRematch(); }) hub->actionRematch();
    }
}

}  // namespace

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
    answerHub(hub, yes, kind);
}
