// The native methods of com.helper.facebook.FacebookHelper, under their JNI names, and
// the library's load hook, which installs the JNI bridge.
#ifdef TORVALO_HAVE_JNI

#include <jni.h>

#include "social/FBCallbacks.h"
#include "social/FBFriend.h"
#include "social/JniAndroidBridge.h"

extern "C" {

// The JVM calls this when it loads the library. The bridge stays allocated for the life of the
// process because installAndroidBridge keeps a bare pointer to it. The returned value tells the
// JVM which JNI version the library needs.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    static JniAndroidBridge* bridge = nullptr;
    if (!bridge) bridge = new JniAndroidBridge(vm);
    installAndroidBridge(bridge);
    return JNI_VERSION_1_6;
}

// The JVM finds these functions by symbol name, so renaming the Java package, class or method
// means renaming them here too. The callback runs on the thread that made the Java call and
// finishes before that call returns.
JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFBLoginCallback(JNIEnv*, jclass,
                                                                                      jboolean success) {
    loginFacebookCallback(success == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFBLogoutCallback(JNIEnv*, jclass,
                                                                                       jboolean success) {
    logoutFacebookCallback(success == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativeFriendListCallback(JNIEnv* env, jclass,
                                                                                         jboolean success,
                                                                                         jstring list) {
    // The Java string is converted and split before the callback starts, so the screen receives
    // plain C++ data and needs no JNI environment.
    getFriendListCallback(success == JNI_TRUE, parseFriendList(JniAndroidBridge::fromJava(env, list)));
}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_yesNoDialogCallback(JNIEnv*, jclass, jboolean yes,
                                                                                    jint kind) {
    yesNoDialogCallback(yes == JNI_TRUE, static_cast<int>(kind));
}

// Empty, yet the symbol must exist: Java throws a link error when it calls a native method that
// has none.
JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativePostMessageOnWallCallback(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_helper_facebook_FacebookHelper_nativePostScoreCallback(JNIEnv*, jclass) {}

}  // extern "C"

#endif
