// The bridge on the desktop: web addresses go to the platform's opener and the yes/no
// question to the platform dialog; connectivity is whether the cloud service answers a
// TCP connection. Facebook is not offered: a sign-in reports failure, the friend list
// fails, the account getters answer empty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "social/AndroidBridge.h"

class DesktopAndroidBridge : public AndroidBridge {
public:
    static DesktopAndroidBridge& instance();

    void openActiveSession() override;
    void loginToFacebook() override;
    void logoutFromFacebook() override;
    void getFriendList() override;
    std::string getUserName() override { return {}; }
    std::string getUserEmailID() override { return {}; }
    std::string getUserFBID() override { return {}; }
    void inviteFreind() override {}
    void postMessageDialog(const std::string& text) override {}
    void openURL(const std::string& url) override;
    void challengeContact(const std::string& text) override {}
    bool isConnected() override;
    void showYesNoDialog(const std::string& message, const std::string& title, int kind) override;

    // The address whose TCP port is tried by isConnected ("http://host:port/..."); by
    // default the cloud client's current service address.
    void setConnectivityUrl(const std::string& url) { m_connectivityUrl = url; }

private:
    DesktopAndroidBridge();
    // Answers come back later, like the device's would: after the current call returns.
    void later(std::function<void()> answer);
    std::string m_connectivityUrl;
};
