/*
 * Answers the game's Android requests on the desktop, posting a result at once where Facebook is
 * not offered, and keeps the connectivity answer fresh from the frame step.
 */
#include "desktop/DesktopAndroidBridge.h"

#include <utility>

#include "engine/Log.h"
#include "platform/Services.h"

namespace tvo::desktop {

DesktopAndroidBridge::DesktopAndroidBridge(std::string connectivityUrl) : m_check(std::move(connectivityUrl)) {}

void DesktopAndroidBridge::openActiveSession() { loginToFacebook(); }

void DesktopAndroidBridge::loginToFacebook() {
    log("BRIDGE: Facebook sign-in is not offered on the desktop");
    platform::postLoginAnswer(false);
}

void DesktopAndroidBridge::logoutFromFacebook() {
    // Nobody can be signed in to Facebook here, so signing out always succeeds.
    platform::postLogoutAnswer(true);
}

void DesktopAndroidBridge::getFriendList() { platform::postFriendListAnswer(false, ""); }

void DesktopAndroidBridge::openURL(const std::string& url) { platform::services().urlOpener->open(url); }

void DesktopAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    // The kind is captured so the answer comes back with the question it belongs to.
    platform::services().yesNoDialog->show(message, title, kind,
                                           [kind](bool yes) { platform::postYesNoAnswer(yes, kind); });
}

void DesktopAndroidBridge::pollFrame() {
    m_check.poll();
    // Polling comes first, so a check that finishes in this frame no longer blocks the next.
    if (m_check.isRunning()) return;
    const auto now = std::chrono::steady_clock::now();
    // The interval runs from start to start: with 5 seconds, a check that took 1.5 is followed 3.5
    // seconds later.
    if (m_started && now - m_lastStart < m_recheck) return;
    m_started = true;
    m_lastStart = now;
    m_check.start();
}

}  // namespace tvo::desktop
