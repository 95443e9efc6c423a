// The Android side on the web, as on the desktop: web addresses go to the platform's opener and the
// yes/no question to the platform dialog; Facebook and the phone's contacts are not offered (a
// sign-in reports failure, the friend list fails, the account getters answer empty, and posting a
// time, inviting friends and challenging a contact each say so in a short message). Connectivity
// is the browser's own answer (navigator.onLine): the service is the page's own origin, so a page
// that loaded reaches it whenever the browser is online.
#pragma once

#include <string>

#include "platform/AndroidBridge.h"

namespace tvo::web {

class WebAndroidBridge : public platform::AndroidBridge {
public:
    void openActiveSession() override;
    void loginToFacebook() override;
    void logoutFromFacebook() override;
    void getFriendList() override;
    std::string getUserName() override { return {}; }
    std::string getUserEmailID() override { return {}; }
    std::string getUserFBID() override { return {}; }
    void inviteFreind() override;
    void postMessageDialog(const std::string& text) override;
    void openURL(const std::string& url) override;
    void challengeContact(const std::string& text) override;
    bool isConnected() override;
    bool offersFacebook() const override { return false; }
    void showYesNoDialog(const std::string& message, const std::string& title, int kind) override;
};

}  // namespace tvo::web
