#include "platform/recording/RecordingAndroidBridge.h"

namespace tvo::platform {

void RecordingAndroidBridge::clear() {
    m_calls.clear();
    userName.clear();
    userEmail.clear();
    userFBID.clear();
    connected = true;
}

}  // namespace tvo::platform
