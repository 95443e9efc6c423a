#include "desktop/SdlTextInput.h"

#include "engine/EditBox.h"

namespace tvo::desktop {

void SdlTextInput::beginTextInput(EditBox*) {
    m_active = true;
    SDL_StartTextInput();
}

void SdlTextInput::endTextInput() {
    m_active = false;
    SDL_StopTextInput();
}

bool SdlTextInput::handle(const SDL_Event& e) {
    // The focused box is asked for at every event, so a box that ended editing (or was removed)
    // never receives text afterwards.
    EditBox* box = EditBox::focused();
    if (!m_active || !box) return false;
    switch (e.type) {
        case SDL_TEXTINPUT: box->insertText(e.text.text); return true;
        case SDL_TEXTEDITING: return true;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: box->deleteBackward(); return true;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: box->submit(); return true;
                case SDLK_ESCAPE: box->endEditing(); return true;
                default: return true;
            }
        case SDL_KEYUP: return true;
        default: return false;
    }
}

}  // namespace tvo::desktop
