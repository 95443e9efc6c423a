// Native methods of the JVM test's driver class: they call every bridge operation, run frame
// steps, and record what the Android side's callbacks deliver to a registered delegate and on
// which thread.
#include <jni.h>

#include <string>
#include <thread>

#include "engine/Director.h"
#include "platform/jni/JniAndroidBridge.h"
#include "social/FBCallbacks.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"

using tvo::platform::JniAndroidBridge;

namespace {

std::string g_callbacks;
// The thread that runs the frame steps (the Java main thread here).
std::thread::id g_gameThread;

std::string where() { return std::this_thread::get_id() == g_gameThread ? "" : " OFF-THREAD"; }

class RecordingDelegate : public FBHelperDelegate {
public:
    void fbLoginCallBack(int kind) override { g_callbacks += "LOGIN " + std::to_string(kind) + where() + "\n"; }
    void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) override {
        g_callbacks += "FRIENDS " + std::to_string(result) + " " + std::to_string(friends.size());
        for (const FBFriend& f : friends) g_callbacks += " [" + f.id + "=" + f.name + "]";
        g_callbacks += where() + "\n";
    }
};

RecordingDelegate* g_delegate = nullptr;

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_helper_facebook_BridgeMain_driveCalls(JNIEnv* env, jclass) {
    g_gameThread = std::this_thread::get_id();
    installFBCallbacks();
    g_delegate = new RecordingDelegate();
    FBSocialObject::sharedInstance()->setFBHelperDelegate(g_delegate);
    FBHelperDelegate& d = *g_delegate;
    d.openFBSession();
    d.loginToFB();
    d.logoutFromFB();
    d.getFriendList();
    std::string answers = "ANSWER getFBUsername=" + d.getFBUsername() + "\n";
    answers += "ANSWER getUserEmailID=" + d.getUserEmailID() + "\n";
    answers += "ANSWER getUserFBID=" + d.getUserFBID() + "\n";
    answers += "ANSWER getFBAccessToken=" + d.getFBAccessToken() + "\n";
    d.invitFriends();
    d.postFBMessageDialog("My stop: 12.500 \xF0\x9F\x8F\x81");
    d.openURL("http://store.example.test/store");
    d.challengeContact("Beat 0:11.100");
    answers += std::string("ANSWER isConnected=") + (d.isConnected() ? "true" : "false") + "\n";
    d.showYesNoDialog("Resign?", "Match", 1);
    return JniAndroidBridge::toJava(env, answers);
}

// One frame step of the game, on the calling thread; what it delivers is recorded after "STEP".
JNIEXPORT void JNICALL Java_com_helper_facebook_BridgeMain_stepFrame(JNIEnv*, jclass) {
    g_callbacks += "STEP\n";
    tvo::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

JNIEXPORT jstring JNICALL Java_com_helper_facebook_BridgeMain_takeCallbacks(JNIEnv* env, jclass) {
    jstring text = JniAndroidBridge::toJava(env, g_callbacks);
    g_callbacks.clear();
    return text;
}

JNIEXPORT void JNICALL Java_com_helper_facebook_BridgeMain_dropDelegate(JNIEnv*, jclass) {
    delete g_delegate;
    g_delegate = nullptr;
}

}  // extern "C"
