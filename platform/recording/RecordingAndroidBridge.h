// The Android side for headless runs: keeps an ordered log of the calls ("openURL <url>") and
// answers the getters and isConnected with values a test sets. It never answers by itself; a
// test posts the answers it wants (platform/AndroidBridge.h).
#pragma once

#include <string>
#include <vector>

#include "platform/AndroidBridge.h"

namespace tvo::platform {

class RecordingAndroidBridge : public AndroidBridge {
public:
    void openActiveSession() override { record("openActiveSession"); }
    void loginToFacebook() override { record("loginToFacebook"); }
    void logoutFromFacebook() override { record("logoutFromFacebook"); }
    void getFriendList() override { record("getFriendList"); }
    std::string getUserName() override {
        record("getUserName");
        return userName;
    }
    std::string getUserEmailID() override {
        record("getUserEmailID");
        return userEmail;
    }
    std::string getUserFBID() override {
        record("getUserFBID");
        return userFBID;
    }
    std::string getAccessToken() override {
        record("getAccessToken");
        return accessToken;
    }
    void inviteFreind() override { record("inviteFreind"); }
    void postMessageDialog(const std::string& text) override { record("postMessageDialog " + text); }
    void openURL(const std::string& url) override { record("openURL " + url); }
    void challengeContact(const std::string& text) override { record("challengeContact " + text); }
    bool isConnected() override {
        record("isConnected");
        return connected;
    }
    // Recorded, and put to the platform's yes/no dialog (the recorder in headless runs), whose
    // answer comes back as the Android side's would.
    void showYesNoDialog(const std::string& message, const std::string& title, int kind) override;

    const std::vector<std::string>& calls() const { return m_calls; }
    // Forgets the calls and sets the answers back to their defaults.
    void clear();

    // Answers.
    std::string userName;
    std::string userEmail;
    std::string userFBID;
    std::string accessToken;
    bool connected = true;

private:
    void record(std::string call) { m_calls.push_back(std::move(call)); }
    std::vector<std::string> m_calls;
};

}  // namespace tvo::platform
