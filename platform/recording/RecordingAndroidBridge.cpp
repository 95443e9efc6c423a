/*
 * Logs a yes/no question and forwards it to the dialog services() holds at that moment.
 */
#include "platform/recording/RecordingAndroidBridge.h"

#include "platform/Services.h"

namespace tvo::platform {

void RecordingAndroidBridge::clear() {
    m_calls.clear();
    userName.clear();
    userEmail.clear();
    userFBID.clear();
    connected = true;
}

void RecordingAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    record("showYesNoDialog " + message + "|" + title + "|" + std::to_string(kind));
    // kind is captured by value because the answer can arrive after this call has returned.
    if (YesNoDialog* dialog = services().yesNoDialog)
        dialog->show(message, title, kind, [kind](bool yes) { postYesNoAnswer(yes, kind); });
}

}  // namespace tvo::platform
