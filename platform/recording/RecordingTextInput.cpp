/*
 * Remembers which edit box is being edited, without owning it.
 */
#include "platform/recording/RecordingTextInput.h"

namespace tvo::platform {

void RecordingTextInput::beginTextInput(EditBox* box) {
    m_log.record("beginTextInput");
    m_active = box;
}

void RecordingTextInput::endTextInput() {
    // Logged even when no box is active.
    m_log.record("endTextInput");
    m_active = nullptr;
}

void RecordingTextInput::clear() {
    m_log.clear();
    m_active = nullptr;
}

}  // namespace tvo::platform
