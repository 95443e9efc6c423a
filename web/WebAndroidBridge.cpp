/*
 * Answers the game's Android calls in the browser. Requests that expect a result get one through
 * the platform's post functions, while the others go to the platform's message box or address
 * opener.
 */
#include "web/WebAndroidBridge.h"

#include <emscripten.h>

#include "engine/Log.h"
#include "platform/Services.h"

// clang-format off
EM_JS(int, tvo_browser_online, (), {
    return navigator.onLine === false ? 0 : 1;
});
// clang-format on

namespace tvo::web {

void WebAndroidBridge::openActiveSession() { loginToFacebook(); }

// The refusal is posted like a real answer, so the game's usual path for a failed sign-in runs.
void WebAndroidBridge::loginToFacebook() {
    log("BRIDGE: Facebook sign-in is not offered on the web");
    platform::postLoginAnswer(false);
}

void WebAndroidBridge::logoutFromFacebook() {
    // Nobody can be signed in to Facebook here, so signing out always succeeds.
    platform::postLogoutAnswer(true);
}

void WebAndroidBridge::getFriendList() { platform::postFriendListAnswer(false, ""); }

void WebAndroidBridge::inviteFreind() {
    platform::services().messageBox->show("Inviting friends needs the phone app.", "Facebook");
}

void WebAndroidBridge::postMessageDialog(const std::string&) {
    platform::services().messageBox->show("Posting to Facebook needs the phone app.", "Facebook");
}

void WebAndroidBridge::challengeContact(const std::string&) {
    platform::services().messageBox->show("Challenging a contact needs the phone app.", "Contacts");
}

void WebAndroidBridge::openURL(const std::string& url) { platform::services().urlOpener->open(url); }

// Only an explicit false from the browser counts as offline; an undefined value counts as online.
bool WebAndroidBridge::isConnected() { return tvo_browser_online() != 0; }

void WebAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    // The answer may come after this call has returned, so the callback holds its own copy of kind
    // and posts it with the answer.
    platform::services().yesNoDialog->show(message, title, kind,
                                           [kind](bool yes) { platform::postYesNoAnswer(yes, kind); });
}

}  // namespace tvo::web
