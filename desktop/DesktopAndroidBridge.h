// The Android side on the desktop: web addresses go to the platform's opener and the yes/no
// question to the platform dialog. Connectivity is whether the cloud service accepts a TCP
// connection: a check polled from the frame step (ConnectivityCheck) refreshes a cached answer
// every few seconds, so isConnected never waits. Facebook and the phone's contacts are not offered:
// a sign-in reports failure, the friend list fails, the account getters answer empty, and posting
// a time, inviting friends and challenging a contact each say so in a short message.
#pragma once

#include <chrono>
#include <string>

#include "desktop/ConnectivityCheck.h"
#include "engine/Director.h"
#include "platform/AndroidBridge.h"

namespace tvo::desktop {

class DesktopAndroidBridge : public platform::AndroidBridge, public FramePoller {
public:
    static constexpr std::chrono::seconds kDefaultRecheck{5};

    // `connectivityUrl`: the address whose TCP port is tried ("http://host:port/...").
    explicit DesktopAndroidBridge(std::string connectivityUrl);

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
    // The answer of the last finished check (false until the first one finished).
    bool isConnected() override { return m_check.reachable(); }
    bool offersFacebook() const override { return false; }
    void showYesNoDialog(const std::string& message, const std::string& title, int kind) override;

    // Moves the check forward and starts the next one when it is due.
    void pollFrame() override;

    void setRecheckInterval(std::chrono::milliseconds interval) { m_recheck = interval; }
    ConnectivityCheck& connectivity() { return m_check; }

private:
    ConnectivityCheck m_check;
    std::chrono::milliseconds m_recheck = kDefaultRecheck;
    std::chrono::steady_clock::time_point m_lastStart;
    bool m_started = false;
};

}  // namespace tvo::desktop
