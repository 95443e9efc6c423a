/*
 * Keeps the program's one set of platform implementations: nine recorders, a fixed table pointing
 * at them, and a second table of what is installed. services() reads the second table, install()
 * overwrites it field by field, and installRecorders() points it back at the recorders. Both
 * installers also pass the text input to EditBox, so its host changes together with the table.
 */
#include "platform/Services.h"

#include "engine/EditBox.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingMessageBox.h"
#include "platform/recording/RecordingPushBanners.h"
#include "platform/recording/RecordingPushDevice.h"
#include "platform/recording/RecordingTextInput.h"
#include "platform/recording/RecordingUrlOpener.h"
#include "platform/recording/RecordingYesNoDialog.h"

namespace tvo::platform {

namespace {

struct State {
    RecordingAudioEngine audio;
    RecordingAnalytics analytics;
    RecordingMessageBox messageBox;
    RecordingYesNoDialog yesNoDialog;
    RecordingUrlOpener urlOpener;
    RecordingTextInput textInput;
    RecordingAndroidBridge android;
    RecordingPushDevice pushDevice;
    RecordingPushBanners pushBanners;
    // Both tables hold addresses of members of this same object, so a copy of State would point
    // into the original.
    Recorders recorders{&audio,     &analytics, &messageBox, &yesNoDialog, &urlOpener,
                        &textInput, &android,   &pushDevice, &pushBanners};
    Services installed{&audio,     &analytics, &messageBox, &yesNoDialog, &urlOpener,
                       &textInput, &android,   &pushDevice, &pushBanners};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// The reference is to the live table, so a caller that holds on to it sees later installs.
const Services& services() { return state().installed; }

void install(const Services& s) {
    Services& in = state().installed;
    // With only audio set, the other eight pointers keep their values, so no field becomes null
    // here.
    if (s.audio) in.audio = s.audio;
    if (s.analytics) in.analytics = s.analytics;
    if (s.messageBox) in.messageBox = s.messageBox;
    if (s.yesNoDialog) in.yesNoDialog = s.yesNoDialog;
    if (s.urlOpener) in.urlOpener = s.urlOpener;
    if (s.textInput) in.textInput = s.textInput;
    if (s.android) in.android = s.android;
    if (s.pushDevice) in.pushDevice = s.pushDevice;
    if (s.pushBanners) in.pushBanners = s.pushBanners;
    // Takes the merged table's pointer, since s.textInput may be null.
    EditBox::setTextInputHost(in.textInput);
}

void installRecorders() {
    State& st = state();
    st.audio.clear();
    st.analytics.clear();
    st.messageBox.clear();
    st.yesNoDialog.clear();
    st.urlOpener.clear();
    st.textInput.clear();
    st.android.clear();
    st.pushDevice.clear();
    st.pushBanners.clear();
    st.installed = Services{&st.audio,     &st.analytics, &st.messageBox, &st.yesNoDialog, &st.urlOpener,
                            &st.textInput, &st.android,   &st.pushDevice, &st.pushBanners};
    EditBox::setTextInputHost(st.installed.textInput);
}

const Recorders& recorders() { return state().recorders; }

}  // namespace tvo::platform
