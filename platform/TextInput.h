// What an edit box asks of the host: start text entry for it (show a keyboard, route typed text
// to EditBox::insertText) and end it. The engine's edit box calls the installed one through
// EditBox::setTextInputHost; platform::install makes the installed one that host.
#pragma once

#include "engine/TextInputHost.h"

namespace tvo::platform {

class TextInput : public tvo::TextInputHost {};

}  // namespace tvo::platform
