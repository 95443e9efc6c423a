// The implementations of the platform interfaces in use. Chosen once at start-up by the host
// (recorders for tests and the headless runtime, the desktop ones for the window, the JNI Android
// side when the JVM loads the library); game code only calls through services().
#pragma once

#include "platform/Analytics.h"
#include "platform/AndroidBridge.h"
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
class RecordingAndroidBridge;

struct Services {
    AudioEngine* audio = nullptr;
    Analytics* analytics = nullptr;
    MessageBox* messageBox = nullptr;
    YesNoDialog* yesNoDialog = nullptr;
    UrlOpener* urlOpener = nullptr;
    TextInput* textInput = nullptr;
    AndroidBridge* android = nullptr;
};

// The recording implementations, owned by this module (always there, installed by default).
struct Recorders {
    RecordingAudioEngine* audio;
    RecordingAnalytics* analytics;
    RecordingMessageBox* messageBox;
    RecordingYesNoDialog* yesNoDialog;
    RecordingUrlOpener* urlOpener;
    RecordingTextInput* textInput;
    RecordingAndroidBridge* android;
};

// The installed implementations; every pointer is non-null.
const Services& services();
// Installs the given implementations; a null field keeps the one installed before. The caller
// keeps ownership and keeps them alive while installed. The text input is also made the edit
// boxes' host (EditBox::setTextInputHost).
void install(const Services& s);
// Installs the recorders again, with their logs and state cleared (the text-input recorder
// becomes the edit boxes' host).
void installRecorders();
const Recorders& recorders();

}  // namespace tvo::platform
