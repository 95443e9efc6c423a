// The bridge seen from the game: friend list parsing, callbacks reaching only a live
// registered delegate, and the desktop and recording implementations.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Services.h"
#include "platform/recording/RecordingMessageBox.h"
#include "platform/recording/RecordingUrlOpener.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/HeadlessHost.h"
#include "social/AndroidBridge.h"
#include "social/DesktopAndroidBridge.h"
#include "social/FBCallbacks.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"
#include "social/RecordingAndroidBridge.h"

namespace {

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
    const Case cases[] = {
        {"Ann;Bo;", {"Ann", "Bo"}}, {"Ann;Bo", {"Ann"}}, {";", {""}}, {"", {}},
        {";;x", {"", ""}},          {"J\xC3\xBCrgen K.;", {"J\xC3\xBCrgen K."}},
    };
    for (const Case& c : cases) {
        std::vector<FBFriend> friends = parseFriendList(c.text);
        std::vector<std::string> names;
        for (const FBFriend& f : friends) {
            EXPECT_EQ(f.id, f.name);
            names.push_back(f.name);
        }
        EXPECT_EQ(names, c.names) << c.text;
    }
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvo::runtime::HeadlessHost::Options options;
        options.bootGame = false;
        host = std::make_unique<tvo::runtime::HeadlessHost>(options);
        RecordingAndroidBridge::instance().clear();
        installAndroidBridge(nullptr);
    }
    void TearDown() override {
        installAndroidBridge(nullptr);
        FBSocialObject::sharedInstance()->setFBHelperDelegate(nullptr);
        host.reset();
    }
    std::unique_ptr<tvo::runtime::HeadlessHost> host;
};

TEST_F(BridgeTest, CallbacksGoToTheLastRegisteredDelegateAndNeverToADestroyedOne) {
    Recorder first;
    auto second = std::make_unique<Recorder>();
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&first);
    FBSocialObject::sharedInstance()->setFBHelperDelegate(second.get());
    loginFacebookCallback(true);
    loginFacebookCallback(false);
    logoutFacebookCallback(true);
    getFriendListCallback(false, parseFriendList("A;"));
    EXPECT_TRUE(first.logins.empty());
    EXPECT_EQ(second->logins, (std::vector<int>{2, 9, 3}));
    EXPECT_EQ(second->lists, (std::vector<std::pair<int, size_t>>{{0, 1}}));

    second.reset();  // the screen went away
    EXPECT_EQ(FBSocialObject::sharedInstance()->getFBHelperDelegate(), nullptr);
    loginFacebookCallback(true);  // reaches nobody, and does not crash
    getFriendListCallback(true, {});
    EXPECT_TRUE(first.logins.empty());

    // Going away does not clear another delegate's registration.
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&first);
    { Recorder transient; }
    EXPECT_EQ(FBSocialObject::sharedInstance()->getFBHelperDelegate(), &first);
}

TEST_F(BridgeTest, AFailedSignOutShowsTheNetworkError) {
    Recorder delegate;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&delegate);
    logoutFacebookCallback(false);
    EXPECT_TRUE(delegate.logins.empty());
    const auto& calls = tvo::platform::recorders().messageBox->log().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"Error", "Network Error"}));
}

TEST_F(BridgeTest, TheRecordingBridgeIsInstalledByDefaultAndLogsCallsInOrder) {
    RecordingAndroidBridge& recording = RecordingAndroidBridge::instance();
    recording.userName = "racer";
    recording.connected = false;
    Recorder d;
    d.openURL("http://127.0.0.1:8765/a");
    EXPECT_EQ(d.getFBUsername(), "racer");
    EXPECT_FALSE(d.isConnected());
    d.showYesNoDialog("Resign?", "Match", 1);
    EXPECT_FALSE(d.isFBLoggedIn());
    EXPECT_EQ(recording.calls(), (std::vector<std::string>{"openURL http://127.0.0.1:8765/a", "getUserName",
                                                           "isConnected", "showYesNoDialog Resign?|Match|1"}));
}

TEST_F(BridgeTest, DesktopBridgeUsesThePlatformAndReportsThatFacebookIsNotOffered) {
    DesktopAndroidBridge& desktop = DesktopAndroidBridge::instance();
    installAndroidBridge(&desktop);
    Recorder d;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&d);

    d.openURL("http://127.0.0.1:8765/store?a=1;b=$(x)");
    EXPECT_EQ(tvo::platform::recorders().urlOpener->opened(),
              (std::vector<std::string>{"http://127.0.0.1:8765/store?a=1;b=$(x)"}));

    d.loginToFB();
    d.getFriendList();
    EXPECT_TRUE(d.logins.empty()) << "answers come after the call returns";
    host->stepFrames(1);
    EXPECT_EQ(d.logins, (std::vector<int>{9}));
    EXPECT_EQ(d.lists, (std::vector<std::pair<int, size_t>>{{0, 0}}));
    EXPECT_EQ(d.getFBUsername(), "");

    d.showYesNoDialog("Resign?", "Match", 1);
    tvo::platform::RecordingYesNoDialog* dialog = tvo::platform::recorders().yesNoDialog;
    ASSERT_EQ(dialog->pendingCount(), 1u);
    EXPECT_EQ(dialog->pending().front().kind, 1);
    EXPECT_TRUE(dialog->answer(true));  // no hub is running: the answer is dropped safely
}

TEST_F(BridgeTest, DesktopConnectivityIsWhetherTheServiceAcceptsAConnection) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api";

    DesktopAndroidBridge& desktop = DesktopAndroidBridge::instance();
    desktop.setConnectivityUrl(url);
    EXPECT_TRUE(desktop.isConnected());
    close(listener);
    EXPECT_FALSE(desktop.isConnected()) << "nothing listens any more";
    desktop.setConnectivityUrl("not a url");
    EXPECT_FALSE(desktop.isConnected());
}

}  // namespace
