#include "social/RecordingAndroidBridge.h"

RecordingAndroidBridge& RecordingAndroidBridge::instance() {
    static RecordingAndroidBridge* bridge = new RecordingAndroidBridge();
    return *bridge;
}

void RecordingAndroidBridge::clear() {
    m_calls.clear();
    userName.clear();
    userEmail.clear();
    userFBID.clear();
    connected = true;
}
