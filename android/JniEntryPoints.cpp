// The native methods of com.helper.facebook.FacebookHelper, under their JNI names, and the
// library's load hook, which installs the JNI Android side and creates the game's application
// object (boot/GameApplication.h), which the engine's life-cycle calls reach through
// tvo::Application::getInstance().
//
// The Java side may call the callbacks on any of its threads: each one only copies its
// arguments and queues the answer for the game thread (platform/AndroidBridge.h).
#include <jni.h>

#include "boot/GameApplication.h"
#include "platform/Services.h"
#include "platform/jni/JniAndroidBridge.h"

using tvo::platform::JniAndroidBridge;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    static JniAndroidBridge* bridge = nullptr;
    if (!bridge) bridge = new JniAndroidBridge(vm);
    tvo::platform::Services services;
    services.android = bridge;
    tvo::platform::install(services);
    // Once per process, and never destroyed: the Android side may call in while the process ends.
    static tvo::Application* game = nullptr;
    if (!game) game = createGameApplication().release();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFBLoginCallback(JNIEnv*, jclass,
                                                                                     jboolean success) {
    tvo::platform::postLoginAnswer(success == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFBLogoutCallback(JNIEnv*, jclass,
                                                                                      jboolean success) {
    tvo::platform::postLogoutAnswer(success == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFriendListCallback(JNIEnv* env, jclass,
                                                                                        jboolean success,
                                                                                        jstring list) {
    tvo::platform::postFriendListAnswer(success == JNI_TRUE, JniAndroidBridge::fromJava(env, list));
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_yesNoDialogCallback(JNIEnv*, jclass, jboolean yes,
                                                                                   jint kind) {
    tvo::platform::postYesNoAnswer(yes == JNI_TRUE, static_cast<int>(kind));
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativePostMessageOnWallCallback(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativePostScoreCallback(JNIEnv*, jclass) {}

}  // extern "C"
