// The implementations of the platform interfaces in use. Chosen once at start-up by the host
// (recorders for tests and the headless runtime, the desktop ones for the window, the JNI Android
// side when the JVM loads the library); game code only calls through services().
//
// A new front end implements each service below (or keeps the recorder, which is installed until
// it installs its own) and installs them once with install(). HTTP is the engine's: a front end
// whose requests travel differently links its own HttpTransport (engine/HttpTransport.h).
#pragma once

#include "platform/Analytics.h"
#include "platform/AndroidBridge.h"
#include "platform/AudioEngine.h"
#include "platform/MessageBox.h"
#include "platform/PushBanners.h"
#include "platform/PushDevice.h"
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
class RecordingPushDevice;
class RecordingPushBanners;

struct Services {
    AudioEngine* audio = nullptr;        // sound effects and background music
    Analytics* analytics = nullptr;      // usage events (a session, named and timed events)
    MessageBox* messageBox = nullptr;    // a message with an OK button, never blocking the frame
    YesNoDialog* yesNoDialog = nullptr;  // a yes/no question whose answer comes back later
    UrlOpener* urlOpener = nullptr;      // opens a web address outside the game
    TextInput* textInput = nullptr;      // text entry for the edit boxes
    AndroidBridge* android = nullptr;    // the phone side: Facebook, contacts, connectivity
    PushDevice* pushDevice = nullptr;    // receives the game's push messages for this device
    PushBanners* pushBanners = nullptr;  // shows them as banners and opens them as notifications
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
    RecordingPushDevice* pushDevice;
    RecordingPushBanners* pushBanners;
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
