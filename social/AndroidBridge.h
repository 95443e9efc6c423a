// The operations the game asks of the Android side. One implementation is installed at
// start-up: JNI on the device (installed when the JVM loads the library), the desktop one
// in the desktop game, and by default the recording one.
#pragma once

#include <string>

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    virtual void openActiveSession() = 0;
    virtual void loginToFacebook() = 0;
    virtual void logoutFromFacebook() = 0;
    virtual void getFriendList() = 0;
    virtual std::string getUserName() = 0;
    virtual std::string getUserEmailID() = 0;
    virtual std::string getUserFBID() = 0;
    virtual void inviteFreind() = 0;
    virtual void postMessageDialog(const std::string& text) = 0;
    virtual void openURL(const std::string& url) = 0;
    virtual void challengeContact(const std::string& text) = 0;
    virtual bool isConnected() = 0;
    virtual void showYesNoDialog(const std::string& message, const std::string& title, int kind) = 0;
};

// The installed bridge (the recording one until something else is installed).
AndroidBridge& androidBridge();
// Installs bridge (not owned; it must outlive its use); nullptr goes back to the recorder.
void installAndroidBridge(AndroidBridge* bridge);
