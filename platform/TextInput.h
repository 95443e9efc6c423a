// What an edit box asks of the host: start text entry for it (show a keyboard, route typed text
// to EditBox::insertText) and end it.
#pragma once

namespace tvo {
class EditBox;
}

namespace tvo::platform {

class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void beginTextInput(EditBox* box) = 0;
    virtual void endTextInput() = 0;
};

}  // namespace tvo::platform
