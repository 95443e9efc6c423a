/*
 * Stores each message twice, as a log entry and as a Shown record; clear() empties both.
 */
#include "platform/recording/RecordingMessageBox.h"

namespace tvo::platform {

void RecordingMessageBox::show(const std::string& message, const std::string& title) {
    m_log.record("show", {message, title});
    m_shown.push_back({message, title});
}

void RecordingMessageBox::clear() {
    m_log.clear();
    m_shown.clear();
}

}  // namespace tvo::platform
