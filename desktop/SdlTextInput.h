// Text entry for the engine's edit boxes with SDL's text input: typed text goes to the focused
// edit box, Backspace deletes, Return submits, Escape ends editing.
#pragma once

#include <SDL.h>

#include "platform/TextInput.h"

namespace tvo::desktop {

class SdlTextInput : public platform::TextInput {
public:
    void beginTextInput(EditBox* box) override;
    void endTextInput() override;
    bool isActive() const { return m_active; }

    // Key and text events while an edit box has focus: true when taken.
    bool handle(const SDL_Event& event);

private:
    bool m_active = false;
};

}  // namespace tvo::desktop
