// The Android side seen from the game: friend list parsing, answers reaching only a live
// registered delegate on the game thread in the next frame step, and the recording side.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/GameThreadQueue.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAndroidBridge.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "social/FBCallbacks.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"

namespace {

// Keeps login kinds in order of arrival, and for each friend list its result and length, so a test
// can compare whole sequences and notice an extra call.
struct Recorder : FBHelperDelegate {
    std::vector<int> logins;
    std::vector<std::pair<int, size_t>> lists;
    void fbLoginCallBack(int kind) override { logins.push_back(kind); }
    void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) override {
        lists.emplace_back(result, friends.size());
    }
};

TEST(FriendList, NamesEndAtSemicolonsAndTheTailIsDropped) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Each semicolon closes one name, even an empty one, so the number of names equals the number
    // of semicolons: ";;x" gives two empty names and loses the x.
    const Case cases[] = {
        {"Ann;Bo;", {"Ann", "Bo"}},
        {"Ann;Bo", {"Ann"}},
        {";", {""}},
        {"", {}},
        {";;x", {"", ""}},
        {"J\xC3\xBCrgen K.;", {"J\xC3\xBCrgen K."}},
    };
    for (const Case& c : cases) {
        std::vector<FBFriend> friends = parseFriendList(c.text);
        std::vector<std::string> names;
        for (const FBFriend& f : friends) {
            // The text carries names only, and the parser is expected to use the name as the id as
            // well.
            EXPECT_EQ(f.id, f.name);
            names.push_back(f.name);
        }
        EXPECT_EQ(names, c.names) << c.text;
    }
}

class BridgeTest : public ::testing::Test {
protected:
    // Each test gets a fresh host that does not boot the game, with the Facebook callbacks
    // installed on top of it.
    void SetUp() override {
        tvo::runtime::GameHost::Options options;
        options.bootGame = false;
        host = std::make_unique<tvo::runtime::GameHost>(options);
        installFBCallbacks();
    }
    void TearDown() override {
        // The tests' delegates are locals and already gone here; clearing the registration keeps
        // one test from affecting the next.
        FBSocialObject::sharedInstance()->setFBHelperDelegate(nullptr);
        host.reset();
    }
    std::unique_ptr<tvo::runtime::GameHost> host;
};

TEST_F(BridgeTest, CallbacksGoToTheLastRegisteredDelegateAndNeverToADestroyedOne) {
    Recorder first;
    auto second = std::make_unique<Recorder>();
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&first);
    FBSocialObject::sharedInstance()->setFBHelperDelegate(second.get());
    // Called directly, these callbacks reach the delegate at once, without a frame step, unlike
    // the posted answers in the last test.
    loginFacebookCallback(true);
    loginFacebookCallback(false);
    logoutFacebookCallback(true);
    getFriendListCallback(false, parseFriendList("A;"));
    EXPECT_TRUE(first.logins.empty());
    // Login success arrives as 2, login failure as 9 and sign-out success as 3. In the list entry,
    // false becomes 0 and "A;" counts one friend.
    EXPECT_EQ(second->logins, (std::vector<int>{2, 9, 3}));
    EXPECT_EQ(second->lists, (std::vector<std::pair<int, size_t>>{{0, 1}}));

    second.reset();  // the screen went away
    // Nothing unregistered the delegate by hand: its destruction alone must clear the pointer.
    EXPECT_EQ(FBSocialObject::sharedInstance()->getFBHelperDelegate(), nullptr);
    loginFacebookCallback(true);  // reaches nobody, and does not crash
    getFriendListCallback(true, {});
    EXPECT_TRUE(first.logins.empty());

    // Going away does not clear another delegate's registration.
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&first);
    { Recorder transient; }
    // The transient recorder was never registered, so its end must leave the pointer to first
    // alone.
    EXPECT_EQ(FBSocialObject::sharedInstance()->getFBHelperDelegate(), &first);
}

TEST_F(BridgeTest, AFailedSignOutShowsTheNetworkError) {
    Recorder delegate;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&delegate);
    logoutFacebookCallback(false);
    // A failed sign-out has no login kind of its own; the delegate hears nothing and the message
    // box is the only sign.
    EXPECT_TRUE(delegate.logins.empty());
    const auto& calls = tvo::platform::recorders().messageBox->log().calls();
    // ASSERT stops the test here, since the next line reads the first entry.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"Error", "Network Error"}));
}

TEST_F(BridgeTest, TheRecordingSideIsInstalledByDefaultAndLogsCallsInOrder) {
    tvo::platform::RecordingAndroidBridge& recording = *tvo::platform::recorders().android;
    EXPECT_EQ(tvo::platform::services().android, &recording);
    // The recording bridge answers the getters below from these fields.
    recording.userName = "racer";
    recording.connected = false;
    Recorder d;
    d.openURL("http://store.example.test/a");
    EXPECT_EQ(d.getFBUsername(), "racer");
    EXPECT_FALSE(d.isConnected());
    d.showYesNoDialog("Resign?", "Match", 1);
    // Expected to be false without asking the bridge: the exact list below has no entry for it.
    EXPECT_FALSE(d.isFBLoggedIn());
    EXPECT_EQ(recording.calls(), (std::vector<std::string>{"openURL http://store.example.test/a", "getUserName",
                                                           "isConnected", "showYesNoDialog Resign?|Match|1"}));
}

// Answers posted by the Android side, from the game thread or from a thread of its own, wait
// for the next frame step and reach the delegate there, on the thread that steps the game.
TEST_F(BridgeTest, AnswersFromAnyThreadArriveInTheNextFrameStepOnTheGameThread) {
    struct ThreadRecorder : FBHelperDelegate {
        std::vector<std::pair<int, bool>> logins;  // kind, on the game thread
        std::vector<std::pair<size_t, bool>> lists;
        // Taken when the recorder is built, on the thread that also calls stepFrames below.
        std::thread::id game = std::this_thread::get_id();
        void fbLoginCallBack(int kind) override { logins.emplace_back(kind, std::this_thread::get_id() == game); }
        void fbGetFriendListCallback(int, const std::vector<FBFriend>& friends) override {
            lists.emplace_back(friends.size(), std::this_thread::get_id() == game);
        }
    } d;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&d);

    // Posted before the other thread starts, so this failure must come first in the recorded
    // order.
    tvo::platform::postLoginAnswer(false);
    std::thread device([] {
        tvo::platform::postLoginAnswer(true);
        tvo::platform::postFriendListAnswer(true, "Ann;Bo;");
        tvo::platform::postLogoutAnswer(true);
    });
    // Joining first makes sure all four answers are queued, so the empty lists below show that
    // they are waiting and not merely late.
    device.join();
    EXPECT_TRUE(d.logins.empty()) << "nothing runs before the frame step";
    EXPECT_TRUE(d.lists.empty());
    host->stepFrames(1);
    // The order is that of posting across both threads, and each true says the call ran on the
    // game thread.
    EXPECT_EQ(d.logins, (std::vector<std::pair<int, bool>>{{9, true}, {2, true}, {3, true}}));
    EXPECT_EQ(d.lists, (std::vector<std::pair<size_t, bool>>{{2, true}}));
    // One step must drain the whole queue.
    EXPECT_EQ(tvo::GameThreadQueue::shared().pendingCount(), 0u);
}

}  // namespace
