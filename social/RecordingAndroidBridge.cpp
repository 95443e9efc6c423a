/*
 * Stands in for the Android side by noting requests as text, and passes yes/no questions on when a
 * platform dialog exists.
 */
#include "social/RecordingAndroidBridge.h"

#include "platform/Services.h"
#include "social/FBCallbacks.h"

RecordingAndroidBridge& RecordingAndroidBridge::instance() {
    static RecordingAndroidBridge* bridge = new RecordingAndroidBridge();
    return *bridge;
}

void RecordingAndroidBridge::clear() {
    m_calls.clear();
    userName.clear();
    userEmail.clear();
    userFBID.clear();
    connected = true;
}

void RecordingAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    // Message "Quit?", title "Resign" and kind 1 become "showYesNoDialog Quit?|Resign|1".
    record("showYesNoDialog " + message + "|" + title + "|" + std::to_string(kind));
    // Without a dialog the question is just recorded and no answer follows.
    if (tvo::platform::YesNoDialog* dialog = tvo::platform::services().yesNoDialog)
        dialog->show(message, title, kind, [kind](bool yes) { yesNoDialogCallback(yes, kind); });
}
