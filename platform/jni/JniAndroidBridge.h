// The Android side on the device: every call is a static method of the Java class
// "com/helper/facebook/FacebookHelper". A method that cannot be found does nothing; getters then
// answer "" and isConnected false. Installed when the JVM loads the library (JniEntryPoints.cpp).
// Built only where a JDK provides jni.h.
#pragma once

#include <jni.h>

#include <string>

#include "platform/AndroidBridge.h"

namespace tvo::platform {

class JniAndroidBridge : public AndroidBridge {
public:
    static constexpr const char* kClassName = "com/helper/facebook/FacebookHelper";

    explicit JniAndroidBridge(JavaVM* vm) : m_vm(vm) {}

    void openActiveSession() override { callVoid("openActiveSession"); }
    void loginToFacebook() override { callVoid("loginToFacebook"); }
    void logoutFromFacebook() override { callVoid("logoutFromFacebook"); }
    void getFriendList() override { callVoid("getFriendList"); }
    std::string getUserName() override { return callString("getUserName"); }
    std::string getUserEmailID() override { return callString("getUserEmailID"); }
    std::string getUserFBID() override { return callString("getUserFBID"); }
    std::string getAccessToken() override { return callString("getAccessToken"); }
    void inviteFreind() override { callVoid("inviteFreind"); }
    void postMessageDialog(const std::string& text) override { callVoidString("postMessageDialog", text); }
    void openURL(const std::string& url) override { callVoidString("openURL", url); }
    void challengeContact(const std::string& text) override { callVoidString("challengeContact", text); }
    bool isConnected() override;
    void showYesNoDialog(const std::string& message, const std::string& title, int kind) override;

    // Java strings from and to UTF-8 (true UTF-8, not the JVM's modified form).
    static jstring toJava(JNIEnv* env, const std::string& utf8);
    static std::string fromJava(JNIEnv* env, jstring text);

private:
    struct Method {
        JNIEnv* env = nullptr;
        jclass cls = nullptr;
        jmethodID id = nullptr;
    };
    // Finds the static method; env is null when the class or method is missing.
    Method find(const char* name, const char* signature);
    void finish(Method& m);
    void callVoid(const char* name);
    void callVoidString(const char* name, const std::string& text);
    std::string callString(const char* name);

    JavaVM* m_vm;
};

}  // namespace tvo::platform
