// Text input host that records begin/end and remembers the edit box being edited.
#pragma once

#include "platform/TextInput.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

class RecordingTextInput : public TextInput {
public:
    void beginTextInput(EditBox* box) override;
    void endTextInput() override;
    EditBox* activeBox() const { return m_active; }
    const CallLog& log() const { return m_log; }
    void clear();

private:
    CallLog m_log;
    EditBox* m_active = nullptr;
};

}  // namespace tvo::platform
