// Native methods of the JVM hub test's driver class: they boot the game headless inside the JVM
// with the JNI Android side installed (so every Facebook call goes to the Java stand-in), step
// frames, tap nodes, run a few hub actions and describe the hub's state in one line.
#include <jni.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>

#include "cloud/CloudAPI.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/jni/JniAndroidBridge.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/NodeSelector.h"
#include "state/SettingsKeys.h"

using tvo::platform::JniAndroidBridge;

namespace {

// Created by boot and released by shutdown. The tap and frame functions use it without a null
// check, so the Java side has to call boot first.
std::unique_ptr<tvo::runtime::GameHost> g_host;
// The installed services refer to this object by raw pointer, so it has to stay alive until other
// services have been installed.
std::unique_ptr<JniAndroidBridge> g_bridge;

// Looks the hub up afresh on each call, so no pointer is kept across a scene change. The result is
// null when no scene runs, no child carries the hub's tag, or that child is of another type.
iphoneMainMenu* hub() {
    tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
}

// Press and release use the same touch id and each gets its own frame, so the game sees the touch
// go down before it ends.
void tapAt(tvo::Vec2 at) {
    g_host->touchDown(1, at);
    g_host->stepFrames(1);
    g_host->touchUp(1, at);
    g_host->stepFrames(1);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_helper_facebook_HubMain_boot(JNIEnv* env, jclass, jstring assets, jstring dataDir,
                                                                 jstring serviceUrl) {
    tvo::runtime::GameHost::Options options;
    options.assetsDir = JniAndroidBridge::fromJava(env, assets);
    options.writableDir = JniAndroidBridge::fromJava(env, dataDir);
    g_host = std::make_unique<tvo::runtime::GameHost>(options);
    // A failed boot returns before the bridge exists; the host object stays until shutdown.
    if (!g_host->isBooted()) return JNI_FALSE;
    // The host installed the recorders; the Android side is the JVM's, as on a device.
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    g_bridge = std::make_unique<JniAndroidBridge>(vm);
    tvo::platform::Services services;
    services.android = g_bridge.get();
    tvo::platform::install(services);
    // The service address and the launched flag are set before the hub is entered, so whatever the
    // hub does on entering already finds them.
    tvo::cloud::CloudAPI::setBaseUrl(JniAndroidBridge::fromJava(env, serviceUrl));
    tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kGameLaunched, true);
    tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    // hub() reads the running scene, so the replacement needs this frame to take effect before the
    // result is checked.
    g_host->stepFrames(1);
    return hub() ? JNI_TRUE : JNI_FALSE;
}

// n frame steps; between them the cloud's answers are waited for (bounded in real time).
JNIEXPORT void JNICALL Java_com_helper_facebook_HubMain_frames(JNIEnv*, jclass, jint n) {
    for (int i = 0; i < n; ++i) {
        // Each of the n steps gets its own ten seconds, so with n = 3 and a call that is never
        // answered this method takes about thirty seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tvo::cloud::CloudAPI::pendingCalls() > 0 && std::chrono::steady_clock::now() < deadline) {
            // The waiting loop steps the game as well, so more than n frames may run; the short
            // sleep leaves time for the answer to arrive.
            g_host->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs even when nothing was pending, so each of the n rounds advances the game by at
        // least one frame.
        g_host->stepFrames(1);
    }
}

JNIEXPORT jboolean JNICALL Java_com_helper_facebook_HubMain_tap(JNIEnv* env, jclass, jstring nodeName) {
    tvo::Node* node = tvo::runtime::findNode("name:" + JniAndroidBridge::fromJava(env, nodeName));
    if (!node) return JNI_FALSE;
    // Taps the middle of the node's box in world coordinates, which works whatever the node's
    // anchor point or parent is.
    const tvo::Rect box = node->worldBoundingBox();
    tapAt(tvo::Vec2(box.getMidX(), box.getMidY()));
    return JNI_TRUE;
}

// Here row is the child's tag in the friend list, and state() counts the rows from 1. The result
// is false without a hub, a list or a child with that tag.
JNIEXPORT jboolean JNICALL Java_com_helper_facebook_HubMain_tapFriendRow(JNIEnv*, jclass, jint row) {
    iphoneMainMenu* menu = hub();
    tvo::Node* node = menu && HubView(*menu).fbFriendList() ? HubView(*menu).fbFriendList()->getChildByTag(row)
                                                            : nullptr;
    if (!node) return JNI_FALSE;
    // A node's position is given in its parent's space, so the parent does the conversion to world
    // coordinates.
    tapAt(node->getParent()->convertToWorldSpace(node->getPosition()));
    return JNI_TRUE;
}

// Calls the hub's actions directly, with a null sender because no button was pressed. An unknown
// word, or a call while no hub runs, does nothing and reports nothing back to Java.
JNIEXPORT void JNICALL Java_com_helper_facebook_HubMain_hubAction(JNIEnv* env, jclass, jstring action) {
    iphoneMainMenu* menu = hub();
    if (!menu) return;
    const std::string what = JniAndroidBridge::fromJava(env, action);
    if (what == "settings") menu->actionSettings(nullptr);
    if (what == "newGame") menu->actionNewGame(nullptr);
    if (what == "option2") menu->runNewMatchOption(2);
    if (what == "invite") menu->actionInviteFBFriends(nullptr);
}

// "screen=N user=U fb=0|1 userLogin=0|1 shown=<signed-in name> rows=[a,b] pending=P message=T: M"
JNIEXPORT jstring JNICALL Java_com_helper_facebook_HubMain_state(JNIEnv* env, jclass) {
    iphoneMainMenu* menu = hub();
    if (!menu) {
        // Without a hub the answer names the type of the scene's first child, so a failing test
        // can tell where the game went. "empty" stands for both no scene and a scene without
        // children.
        tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
        tvo::Node* first = scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
        return JniAndroidBridge::toJava(env, std::string("no hub: ") + (first ? typeid(*first).name() : "empty"));
    }
    tvo::UserDefault* s = tvo::UserDefault::getInstance();
    std::string rows;
    // Rows are read by tag from 1 up to the first missing tag, so tags 1, 2 and 4 would list only
    // two rows.
    for (int i = 1; HubView(*menu).fbFriendList() && HubView(*menu).fbFriendList()->getChildByTag(i); ++i) {
        for (tvo::Node* child : HubView(*menu).fbFriendList()->getChildByTag(i)->getChildren())
            if (auto* label = dynamic_cast<tvo::LabelTTF*>(child); label && label->isVisible()) {
                // Only the first visible label of a row is taken as its text. A row without one
                // adds nothing, so the list can be shorter than the number of rows.
                rows += (rows.empty() ? "" : ",") + label->getString();
                break;
            }
    }
    const auto& shown = tvo::platform::recorders().messageBox->shown();
    // Only the latest message box is reported, and it stays in the line until another one is
    // shown; before the first one the text is empty.
    const std::string message = shown.empty() ? "" : shown.back().title + ": " + shown.back().message;
    const std::string text = "screen=" + std::to_string(HubView(*menu).currentScreen()) +
                             " user=" + s->getStringForKey(SettingsKeys::kUserName, "none") +
                             " fb=" + (s->getBoolForKey(SettingsKeys::kSavFbLogin, false) ? "1" : "0") +
                             " userLogin=" + (s->getBoolForKey(SettingsKeys::kSavUserLogin, false) ? "1" : "0") +
                             " shown=" +
                             (HubView(*menu).signedInName() ? HubView(*menu).signedInName()->getString() : "") +
                             " rows=[" + rows + "]" + " pending=" + HubView(*menu).pendingOpponent() +
                             " message=" + message;
    return JniAndroidBridge::toJava(env, text);
}

// The order matters: the host is destroyed while the bridge is still installed, then the recorders
// take the bridge's place, and only then is the bridge freed. Freeing it earlier would leave the
// services pointing at a destroyed object.
JNIEXPORT void JNICALL Java_com_helper_facebook_HubMain_shutdown(JNIEnv*, jclass) {
    g_host.reset();
    tvo::platform::installRecorders();
    g_bridge.reset();
}

}  // extern "C"
