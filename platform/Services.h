// The implementations of the platform interfaces in use. Chosen once at start-up by the host
// (recorders for tests and the headless runtime, the desktop ones for the window); game code only
// calls through services().
#pragma once

#include "platform/Analytics.h"
#include "platform/AudioEngine.h"
#include "platform/MessageBox.h"
#include "platform/TextInput.h"
#include "platform/UrlOpener.h"
#include "platform/YesNoDialog.h"

namespace tvo::platform {

class RecordingAudioEngine;
class RecordingAnalytics;
class RecordingMessageBox;
class RecordingYesNoDialog;
class RecordingUrlOpener;
class RecordingTextInput;

struct Services {
    AudioEngine* audio = nullptr;
    Analytics* analytics = nullptr;
    MessageBox* messageBox = nullptr;
    YesNoDialog* yesNoDialog = nullptr;
    UrlOpener* urlOpener = nullptr;
    TextInput* textInput = nullptr;
};

// The recording implementations, owned by this module (always there, installed by default).
struct Recorders {
    RecordingAudioEngine* audio;
    RecordingAnalytics* analytics;
    RecordingMessageBox* messageBox;
    RecordingYesNoDialog* yesNoDialog;
    RecordingUrlOpener* urlOpener;
    RecordingTextInput* textInput;
};

// The installed implementations; every pointer is non-null.
const Services& services();
// Installs the given implementations; a null field keeps the one installed before. The caller
// keeps ownership and keeps them alive while installed.
void install(const Services& s);
// Installs the recorders again, with their logs and state cleared.
void installRecorders();
const Recorders& recorders();

}  // namespace tvo::platform
