/*
 * Carries device answers to the game's receiver by posting each one as a task on the shared game
 * thread queue.
 */
#include "platform/AndroidBridge.h"

#include <atomic>
#include <functional>
#include <utility>

#include "engine/GameThreadQueue.h"
#include "engine/Log.h"

namespace tvo::platform {

namespace {

// Read on the game thread when an answer is delivered; set there too (at start-up).
std::atomic<AndroidAnswers*> g_receiver{nullptr};

// The receiver is looked up when the task runs, so an answer goes to whichever is set then. `what`
// is kept as a bare pointer and must outlive the task; the callers pass string literals.
void deliverLater(const char* what, std::function<void(AndroidAnswers&)> answer) {
    GameThreadQueue::shared().post([what, answer = std::move(answer)] {
        // One load serves both the test and the call.
        if (AndroidAnswers* receiver = g_receiver.load()) {
            answer(*receiver);
        } else {
            log("ANDROID: no receiver for the %s answer; dropped", what);
        }
    });
}

}  // namespace

void setAndroidAnswers(AndroidAnswers* receiver) { g_receiver.store(receiver); }

void postLoginAnswer(bool success) {
    deliverLater("sign-in", [success](AndroidAnswers& r) { r.loginFinished(success); });
}

void postLogoutAnswer(bool success) {
    deliverLater("sign-out", [success](AndroidAnswers& r) { r.logoutFinished(success); });
}

void postFriendListAnswer(bool success, std::string list) {
    deliverLater("friend list",
                 [success, list = std::move(list)](AndroidAnswers& r) { r.friendListArrived(success, list); });
}

void postYesNoAnswer(bool yes, int kind) {
    deliverLater("yes/no", [yes, kind](AndroidAnswers& r) { r.yesNoAnswered(yes, kind); });
}

}  // namespace tvo::platform
