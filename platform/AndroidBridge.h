// The Android side: the account, friend and sharing operations the game asks of the device, and
// the answers the device sends back.
//
// The operations are called on the game thread. The answers may come on any thread (the device
// answers on its own): implementations hand them to the post...Answer functions below, which
// queue them for the game thread; each reaches the game's receiver in the next frame step, in
// the order posted.
#pragma once

#include <string>

namespace tvo::platform {

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    virtual void openActiveSession() = 0;
    virtual void loginToFacebook() = 0;
    virtual void logoutFromFacebook() = 0;
    virtual void getFriendList() = 0;
    virtual std::string getUserName() = 0;
    virtual std::string getUserEmailID() = 0;
    virtual std::string getUserFBID() = 0;
    // The access token of the Facebook sign-in ("" when signed out, or where there is no Facebook): the
    // game hands it to the cloud service, which has the identity provider vouch for it.
    virtual std::string getAccessToken() { return {}; }
    virtual void inviteFreind() = 0;
    virtual void postMessageDialog(const std::string& text) = 0;
    virtual void openURL(const std::string& url) = 0;
    virtual void challengeContact(const std::string& text) = 0;
    // Answers at once from what is known now; never waits for the network.
    virtual bool isConnected() = 0;
    // Whether this device can sign in to Facebook at all (the phone app can; a desktop window or
    // a web page cannot).
    virtual bool offersFacebook() const { return true; }
    virtual void showYesNoDialog(const std::string& message, const std::string& title, int kind) = 0;
};

// What the game does with the answers; called on the game thread inside a frame step.
class AndroidAnswers {
public:
    virtual ~AndroidAnswers() = default;
    virtual void loginFinished(bool success) = 0;
    virtual void logoutFinished(bool success) = 0;
    // `list`: every friend's name followed by ";".
    virtual void friendListArrived(bool success, const std::string& list) = 0;
    virtual void yesNoAnswered(bool yes, int kind) = 0;
};

// The game's receiver (not owned; it must outlive its use). Without one, answers are logged and
// dropped.
void setAndroidAnswers(AndroidAnswers* receiver);

// From any thread: queue an answer for the game thread.
void postLoginAnswer(bool success);
void postLogoutAnswer(bool success);
void postFriendListAnswer(bool success, std::string list);
void postYesNoAnswer(bool yes, int kind);

}  // namespace tvo::platform
