// What an edit box asks of the host when it starts and stops taking text (show / hide a
// keyboard or a text field). The host installs one with EditBox::setTextInputHost; without one
// editing still works and text comes in through EditBox::focused()->insertText(...).
#pragma once

namespace tvo {

class EditBox;

class TextInputHost {
public:
    virtual ~TextInputHost() = default;
    virtual void beginTextInput(EditBox* box) = 0;
    virtual void endTextInput() = 0;
};

}  // namespace tvo
