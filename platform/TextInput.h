// What an edit box asks of the host: start text entry for it (show a keyboard, route typed text
// to EditBox::insertText) and end it. The engine's edit box calls the installed one through
// EditBox::setTextInputHost; the headless host installs services().textInput there.
#pragma once

#include "engine/TextInputHost.h"

namespace tvo::platform {

class TextInput : public tvo::TextInputHost {};

}  // namespace tvo::platform
