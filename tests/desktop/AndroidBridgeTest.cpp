// The desktop's Android side: the platform's opener and dialog, Facebook reported as not
// offered, and connectivity as a cached answer that a check polled from the frame step refreshes
// without ever holding the frame up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "desktop/DesktopAndroidBridge.h"
#include "engine/Director.h"
#include "platform/Services.h"
#include "platform/recording/RecordingUrlOpener.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/host/GameHost.h"
#include "social/FBCallbacks.h"
#include "social/FBHelperDelegate.h"
#include "social/FBSocialObject.h"

using tvo::desktop::ConnectivityCheck;
using tvo::desktop::DesktopAndroidBridge;

namespace {

// A TCP listener on 127.0.0.1 at a port the system picks.
class Listener {
public:
    // Binds to port 0, which lets the system choose a free port, and reads the choice back with
    // getsockname. The port is kept in host byte order for url().
    explicit Listener(int backlog = 4) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, backlog);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() {
        close();
        for (int fd : m_fillers) ::close(fd);
    }
    // Resetting m_fd makes a second call do nothing. The destructor calls this again after a test
    // has closed the listener, and by then the old descriptor number may belong to another socket.
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    // `host` can be a name or a number for the same port, so a test can choose whether the check
    // has to look the address up.
    std::string url(const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(m_port) + "/api";
    }
    // Fills the accept queue (nobody accepts), so that a further connection attempt gets no answer.
    void fillAcceptQueue() {
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, so connect returns at once. An attempt that the full queue leaves
            // unanswered would otherwise hold the test up here.
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(m_port);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // Kept open until the Listener is destroyed, so the attempts last as long as the check
            // under test.
            m_fillers.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the handshakes land
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// Runs the bridge inside a real frame loop but without the game. Tests call install() first; from
// then on each frame step polls the bridge, which is what moves a connectivity check forward.
class DesktopBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvo::runtime::GameHost::Options options;
        options.bootGame = false;
        host = std::make_unique<tvo::runtime::GameHost>(options);
        installFBCallbacks();
    }
    void TearDown() override {
        // The Director and the platform services hold plain pointers to the bridge, so both let go
        // of it here, before the fixture destroys it. The bridge is null if the test never called
        // install().
        if (bridge) tvo::Director::getInstance()->removeFramePoller(bridge.get());
        tvo::platform::installRecorders();
        // The delegate is a local of the test body and is already gone when TearDown runs, so the
        // pointer to it is dropped before the host shuts down.
        FBSocialObject::sharedInstance()->setFBHelperDelegate(nullptr);
        host.reset();
    }
    // A bridge for `url`, installed as the Android side and polled by the frame step.
    DesktopAndroidBridge& install(const std::string& url) {
        // Meant to be called once per test: assigning a second bridge would destroy the first
        // while the Director still polls it. Only `android` is filled in below; the opener and
        // dialog that the tests read are still the recorders.
        bridge = std::make_unique<DesktopAndroidBridge>(url);
        tvo::platform::Services s;
        s.android = bridge.get();
        tvo::platform::install(s);
        tvo::Director::getInstance()->addFramePoller(bridge.get());
        return *bridge;
    }
    // Steps frames until `done` (bounded in real time: the check talks to a real socket).
    bool stepUntil(const std::function<bool()>& done) {
        // The limit is in real time because the socket's progress does not depend on the number of
        // frames. `done` is tested before the first step, so a condition that already holds costs
        // no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Waits on the count of finished checks, not on isRunning(), because a short check could start
    // and end between two looks. A check already under way when this is called counts as well.
    bool nextCheckFinished() {
        const unsigned before = bridge->connectivity().finishedCount();
        return stepUntil([&] { return bridge->connectivity().finishedCount() > before; });
    }

    std::unique_ptr<tvo::runtime::GameHost> host;
    std::unique_ptr<DesktopAndroidBridge> bridge;
};

// Notes the answers in the order they arrive. Of a friend list it keeps only the result and the
// length, which is enough to show that the list is empty.
struct Recorder : FBHelperDelegate {
    std::vector<int> logins;
    std::vector<std::pair<int, size_t>> lists;
    void fbLoginCallBack(int kind) override { logins.push_back(kind); }
    void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) override {
        lists.emplace_back(result, friends.size());
    }
};

TEST_F(DesktopBridgeTest, UsesThePlatformAndReportsThatFacebookIsNotOffered) {
    install("http://127.0.0.1:1/");
    Recorder d;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(&d);

    // The ";" and "$(x)" would mean something to a shell; the address has to reach the opener
    // unchanged, as one string.
    d.openURL("http://store.example.test/store?a=1;b=$(x)");
    EXPECT_EQ(tvo::platform::recorders().urlOpener->opened(),
              (std::vector<std::string>{"http://store.example.test/store?a=1;b=$(x)"}));

    d.loginToFB();
    d.getFriendList();
    EXPECT_TRUE(d.logins.empty()) << "answers come after the call returns";
    // One frame step delivers both answers, and the comparisons below also fail if either came
    // twice.
    host->stepFrames(1);
    EXPECT_EQ(d.logins, (std::vector<int>{9}));
    EXPECT_EQ(d.lists, (std::vector<std::pair<int, size_t>>{{0, 0}}));
    EXPECT_EQ(d.getFBUsername(), "");

    d.showYesNoDialog("Resign?", "Match", 1);
    tvo::platform::RecordingYesNoDialog* dialog = tvo::platform::recorders().yesNoDialog;
    ASSERT_EQ(dialog->pendingCount(), 1u);
    EXPECT_EQ(dialog->pending().front().kind, 1);
    EXPECT_TRUE(dialog->answer(true));
    host->stepFrames(1);  // no hub is running: the answer is dropped safely
}

TEST_F(DesktopBridgeTest, ConnectivityIsTheCachedAnswerOfTheLastCheck) {
    Listener service;
    DesktopAndroidBridge& desktop = install(service.url());
    // Makes the next check due at once. With the normal 5 s between checks, the second wait below
    // would use up half of its 10 s limit.
    desktop.setRecheckInterval(std::chrono::milliseconds(0));
    EXPECT_FALSE(desktop.isConnected()) << "asking checks nothing: no check has finished yet";
    ASSERT_TRUE(nextCheckFinished());
    EXPECT_TRUE(desktop.isConnected());

    service.close();
    EXPECT_TRUE(desktop.isConnected()) << "the answer stays until the next check finishes";
    ASSERT_TRUE(nextCheckFinished());
    EXPECT_FALSE(desktop.isConnected()) << "nothing listens any more";
}

TEST_F(DesktopBridgeTest, ARecheckWaitsForItsInterval) {
    Listener service;
    DesktopAndroidBridge& desktop = install(service.url());
    ASSERT_TRUE(nextCheckFinished());
    const unsigned finished = desktop.connectivity().finishedCount();
    // These frames have to pass within the 5 s interval: the bridge is polled in each of them and
    // must not start a check.
    host->stepFrames(30);
    EXPECT_FALSE(desktop.connectivity().isRunning());
    EXPECT_EQ(desktop.connectivity().finishedCount(), finished) << "the next check is due after 5 s";
}

// Addresses by how the check reaches them.
TEST(ConnectivityCheck, AnswersForEachKindOfAddress) {
    Listener service;
    // Opened only to obtain a port number that nothing will be listening on once it is closed.
    Listener closed;
    const std::string closedUrl = closed.url();
    closed.close();
    struct Case {
        std::string url;
        bool reachable;
    };
    const Case cases[] = {
        {service.url("127.0.0.1"), true},
        {service.url("localhost"), true},  // a name: looked up without waiting
        {closedUrl, false},                // nothing listens: refused
        {"not a url", false},
        {"http://:80/", false},
    };
    // Here the check is driven directly by start() and poll(), with no bridge or frame loop.
    for (const Case& c : cases) {
        ConnectivityCheck check(c.url);
        check.start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (check.isRunning() && std::chrono::steady_clock::now() < deadline) {
            check.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The loop also ends at its deadline, so this tells a finished check from one that hung.
        ASSERT_FALSE(check.isRunning()) << c.url;
        // An address that cannot be parsed still counts as one finished check with a negative
        // answer, so whoever waits on the count is not left waiting.
        EXPECT_EQ(check.finishedCount(), 1u) << c.url;
        EXPECT_EQ(check.reachable(), c.reachable) << c.url;
    }
}

// A service that takes the connection but never completes it: each poll returns while the
// connection is still being made, and the check gives up after its connect timeout.
TEST(ConnectivityCheck, APollNeverWaitsForAnAnswer) {
    // With a backlog of 0, Linux keeps one finished connection waiting, so the three fillers are
    // enough to fill the queue.
    Listener service(0);
    service.fillAcceptQueue();
    ConnectivityCheck check(service.url());
    // Far below the loop's 10 s limit, so a check that has stopped by then gave up by itself.
    check.setConnectTimeout(std::chrono::milliseconds(200));
    check.start();
    check.poll();
    check.poll();
    EXPECT_TRUE(check.isRunning()) << "the connection is not made yet, and nothing waited for it";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (check.isRunning() && std::chrono::steady_clock::now() < deadline) {
        check.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(check.isRunning());
    EXPECT_FALSE(check.reachable());
}

}  // namespace
