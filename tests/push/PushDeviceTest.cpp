// The device side of push messages against the real service: the registration id, long polls that
// hold up no frame, acknowledgements, each message handed out once, hostile answers; and the banners
// a device shows for them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "PushServiceFixture.h"
#include "app/AppDelegate.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingPushBanners.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/ServicePushDevice.h"
#include "runtime/script/PushCommands.h"
#include "runtime/script/ScriptRunner.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

using tvo::platform::PushBanners;
using PushDevice = tvo::runtime::ServicePushDevice;

namespace {

// Follows a push message from the sending player to the opened banner. The fixture tests poll a
// ServicePushDevice against a running service: the device obtains an id, keeps it in the settings
// under reg_id, fetches, acknowledges and hands messages out through takeArrived. Another test
// serves a fixed malformed answer, and the last two boot the whole game to cover held, shown and
// opened banners and the script commands. Settings, cloud client and installed services are shared
// by the whole process, so the order of set-up and clean-up matters throughout.
std::string regId() { return tvo::UserDefault::getInstance()->getStringForKey("reg_id", ""); }

// Accepts exactly 64 hexadecimal digits in either case. The loop uses unsigned char because
// isxdigit is undefined for negative values, which a plain char can hold.
bool isHexToken(const std::string& s) {
    if (s.size() != 64) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Puts the payload into a map, so a comparison covers every key and value without depending on
// their order.
std::map<std::string, std::string> payloadOf(const PushDevice::Message& m) {
    return std::map<std::string, std::string>(m.payload.begin(), m.payload.end());
}

// Gives each test its own service and a cloud client pointed at it.
class PushDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp before the client exists, and the test body is then
        // skipped. TearDown still runs, and resetting the empty pointer does nothing.
        ASSERT_TRUE(service.up()) << "the service did not come up:\n" << service.log();
        client = std::make_unique<cloudtest::ClientRuntime>(service.url());
    }
    void TearDown() override {
        // The client goes first, while the service it talks to is still up; the log is printed
        // only for a failed test.
        client.reset();
        if (HasFailure()) std::cerr << "service log:\n" << service.log() << "\n";
    }
    // Bob's device, registered for bob (signed in); ann signed in afterwards, with a match against bob.
    std::string bobsDeviceAndAMatch(PushDevice& device) {
        pushtest::Players players{*client};
        // EXPECT is used here because ASSERT returns without a value, which a function returning a
        // string does not allow.
        EXPECT_EQ(players.createUser("bob"), 200);
        // This first fetch is what gives the device its id. The registration on the next line
        // reads that id from the settings, so it cannot come earlier.
        EXPECT_TRUE(device.completeOneFetch(20));
        EXPECT_EQ(players.registerDevice(regId(), "bob"), 200);
        EXPECT_EQ(players.createUser("ann"), 200);
        return players.newMatch("ann", "bob");
    }

    // Declared before the client, so it is destroyed after it.
    pushtest::PushService service;
    std::unique_ptr<cloudtest::ClientRuntime> client;
};

TEST_F(PushDeviceTest, ADeviceGetsItsIdOnceAndFetchesWhatIsSentToItsPlayerOnce) {
    PushDevice device;
    // With no waiting time the service answers a fetch at once, even when nothing is queued.
    device.setWaitSeconds(0);
    const std::string gameId = bobsDeviceAndAMatch(device);
    const std::string id = regId();
    ASSERT_TRUE(isHexToken(id)) << id;
    EXPECT_TRUE(device.takeArrived().empty());

    pushtest::Players players{*client};
    // Sent as ann, whom the helper signed in last.
    ASSERT_EQ(players.send("bob", "ann is waiting for your turn.", gameId), 200);
    ASSERT_EQ(players.send("bob", "See who won", gameId), 200);
    // A single fetch brings both messages, in the order in which they were sent.
    ASSERT_TRUE(device.completeOneFetch(20));
    std::vector<PushDevice::Message> got = device.takeArrived();
    ASSERT_EQ(got.size(), 2u);
    const std::map<std::string, std::string> want = {
        {"alert", "ann is waiting for your turn."}, {"sound", pushtest::kSound}, {"badge", "2"}, {"game_id", gameId}};
    EXPECT_EQ(payloadOf(got[0]), want);
    EXPECT_EQ(got[1].value("alert"), "See who won");

    // Acknowledged: a new start of the device (same stored id) finds the queue empty.
    PushDevice again;
    again.setWaitSeconds(0);
    // An empty queue still counts as a completed fetch, so success here and no messages below do
    // not contradict each other.
    ASSERT_TRUE(again.completeOneFetch(20));
    EXPECT_EQ(regId(), id) << "the stored id is kept";
    EXPECT_TRUE(again.takeArrived().empty());
}

TEST_F(PushDeviceTest, ALongPollHoldsUpNoFrameAndAMessageEndsItAtOnce) {
    PushDevice device;
    device.setWaitSeconds(0);
    const std::string gameId = bobsDeviceAndAMatch(device);

    // Raised only after the helper is done, because its fetch has an empty queue and would
    // otherwise be held by the service.
    device.setWaitSeconds(60);
    uint64_t framesWhileWaiting = 0;
    // Frames run with the device polled in each one while the service holds the fetch.
    ASSERT_TRUE(client->stepUntil([&] {
        device.poll();
        // Counts only frames in which the fetch is still open after the poll. Reaching 30 shows
        // that poll returns while the service keeps the request waiting.
        if (device.phase() == PushDevice::Phase::Fetching) ++framesWhileWaiting;
        return framesWhileWaiting >= 30;
    }));
    pushtest::Players players{*client};
    ASSERT_EQ(players.send("bob", "ann has challenged you to a Riv Uvaz match!", gameId), 200);
    std::vector<PushDevice::Message> got;
    // Polling goes on with no new set-up, so the message has to arrive as the answer to the long
    // fetch.
    ASSERT_TRUE(client->stepUntil([&] {
        device.poll();
        for (PushDevice::Message& m : device.takeArrived()) got.push_back(std::move(m));
        return !got.empty();
    })) << "the waiting fetch was not answered by the new message";
    EXPECT_EQ(got[0].value("alert"), "ann has challenged you to a Riv Uvaz match!");
    EXPECT_GE(framesWhileWaiting, 30u);
}

TEST_F(PushDeviceTest, AnUnknownDeviceGetsANewId) {
    // The right shape for an id, but one this service never issued.
    tvo::UserDefault::getInstance()->setStringForKey("reg_id", std::string(64, 'a'));
    PushDevice device;
    device.setWaitSeconds(0);
    // Without a delay the second fetch can start right after the failed one.
    device.setRetryDelay(std::chrono::milliseconds(0));
    EXPECT_FALSE(device.completeOneFetch(20));  // 404: the service does not know it
    // The failure above made the device give up the stored id; this call obtains a new one and
    // completes a fetch with it.
    ASSERT_TRUE(device.completeOneFetch(20));
    EXPECT_TRUE(isHexToken(regId()));
    EXPECT_NE(regId(), std::string(64, 'a'));
}

// The service forgot the device (404): the new id is registered for the player signed in on it, so
// that player's messages keep coming without another sign-in.
TEST_F(PushDeviceTest, ANewIdAfterTheServiceForgotTheOldOneIsRegisteredForTheSignedInPlayer) {
    pushtest::Players players{*client};
    ASSERT_EQ(players.createUser("bob"), 200);  // bob is signed in on this device
    // Players talks only to the cloud services, so the test itself writes the name that tells the
    // device who is signed in.
    tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kUserName, "bob");
    tvo::UserDefault::getInstance()->setStringForKey("reg_id", std::string(64, 'a'));
    PushDevice device;
    device.setWaitSeconds(0);
    device.setRetryDelay(std::chrono::milliseconds(0));
    EXPECT_FALSE(device.completeOneFetch(20));  // 404: the service does not know it
    ASSERT_TRUE(device.completeOneFetch(20));
    ASSERT_NE(regId(), std::string(64, 'a'));

    // ann (signed in afterwards) sends bob a message; it reaches the device under its new id.
    ASSERT_EQ(players.createUser("ann"), 200);
    const std::string gameId = players.newMatch("ann", "bob");
    ASSERT_EQ(players.send("bob", "ann is waiting for your turn.", gameId), 200);
    // The test never calls registerDevice, so the message can arrive only if the device registered
    // its new id for bob by itself.
    ASSERT_TRUE(device.completeOneFetch(20));
    const std::vector<PushDevice::Message> got = device.takeArrived();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value("alert"), "ann is waiting for your turn.");
}

// Answers that are not what the protocol promises, served as static files: a message twice, entries
// of the wrong shape, a text far too long, a sound that is a path; acknowledging fails every time.
TEST(PushDeviceAnswersTest, HostileAnswersShowEachMessageOnceAndCutToSize) {
    const std::string token(64, 'b');
    const std::string longAlert = "line one\nline two " + std::string(400, 'x');
    // Of the seven entries only two may become banners: the first with id 7 and the one with id 8.
    // The others repeat id 7, lack a usable id or are not objects. The doubled backslash leaves an
    // escape in the JSON text, which turns into a real line break when parsed.
    const std::string answer = R"({"messages":[)"
                               R"({"id":"7","payload":{"alert":")" +
                               std::string("line one\\nline two ") + std::string(400, 'x') +
                               R"(","sound":"../../etc/passwd","game_id":"g7"}},)"
                               R"({"id":"7","payload":{"alert":"again"}},5,{"payload":{"alert":"no id"}},)"
                               R"({"id":"8","payload":{"alert":"x","game_id":12}},{"id":{"a":1}},"text"]})";
    // The file lies at the path the device asks for, with the token as its id. The leading p is
    // matched by the /p added to the client's address below.
    ServiceProcess service({{"p/v1/push/devices/" + token + "/messages", answer}});
    ASSERT_FALSE(service.url().empty()) << service.log();
    cloudtest::ClientRuntime client(service.url() + "/p");
    tvo::UserDefault::getInstance()->setStringForKey("reg_id", token);

    PushDevice device;
    device.setWaitSeconds(0);
    device.setRetryDelay(std::chrono::milliseconds(0));
    tvo::platform::RecordingPushBanners banners;
    // Three rounds deliver the same answer again and again. The result of the fetch is not
    // checked, as the failing acknowledgement is expected.
    for (int round = 0; round < 3; ++round) {
        device.completeOneFetch(20);  // the acknowledgement fails: the service sends the same again
        // The false says the app is not in the background, so banners show at once instead of
        // being held.
        banners.receive(device.takeArrived(), false);
    }
    ASSERT_EQ(banners.shown().size(), 2u);
    const PushBanners::Banner& first = banners.shown()[0];
    EXPECT_EQ(first.gameId, "g7");
    // A sound given as a path is replaced by the default one.
    EXPECT_EQ(first.sound, PushBanners::kDefaultSound);
    EXPECT_EQ(first.alert.find('\n'), std::string::npos);
    // The alert has 18 + 400 = 418 characters before the cut. It is plain ASCII, so size() counts
    // characters as well as bytes.
    EXPECT_EQ(first.alert.size(), PushBanners::kMaxAlertCharacters);
    // These 18 characters include the former line break, now a space.
    EXPECT_EQ(first.alert.substr(0, 18), "line one line two ");
    EXPECT_EQ(banners.shown()[1].alert, "x");
    // The game id was the number 12, not a string, so it is dropped while the alert is kept.
    EXPECT_EQ(banners.shown()[1].gameId, "");
    // At least one failure for each of the three rounds.
    EXPECT_GE(device.failures(), 3u);
    // Failed acknowledgements do not cost the device its id, unlike a 404 on the fetch.
    EXPECT_EQ(regId(), token);
}

// The booted game: a banner held while the app is in the background, shown with its sound when it
// comes back, and opened as a notification is opened on the phone.
TEST(PushBannersTest, HeldInTheBackgroundShownOnReturnAndOpenedIntoAFreshHub) {
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
    tvo::runtime::GameHost host;
    ASSERT_TRUE(host.isBooted());
    host.advance(8.5);
    host.stepFrames(2);
    // Kept only to be compared with the running scene later on.
    tvo::Scene* firstHub = tvo::Director::getInstance()->getRunningScene();
    auto& audio = *tvo::platform::recorders().audio;

    PushDevice::Message message{"41",
                                {{"alert", "bob is waiting for your turn."},
                                 {"sound", pushtest::kSound},
                                 {"badge", "2"},
                                 {"game_id", "match-9"}}};
    // The host's headless banners, opened as a notification is opened in this host.
    PushBanners& banners = *tvo::platform::services().pushBanners;
    host.background();
    // Counted after the move to the background, so the checks below see only effects caused by the
    // banner.
    const size_t effects = audio.log().count("playEffect");
    banners.receive({message}, host.isInBackground());
    EXPECT_TRUE(banners.shown().empty());
    EXPECT_EQ(banners.heldCount(), 1u);
    EXPECT_EQ(audio.log().count("playEffect"), effects);

    host.foreground();
    // Releases what receive held back, and only now is the sound played.
    banners.showHeld();
    ASSERT_EQ(banners.shown().size(), 1u);
    EXPECT_EQ(banners.shown()[0].alert, "bob is waiting for your turn.");
    ASSERT_EQ(audio.log().count("playEffect"), effects + 1);
    // The message names its own sound, so that one is played and not the default.
    EXPECT_EQ(audio.log().calls().back().args.at(0), pushtest::kSound);
    // Gives a scene change, had one been requested, a frame to take effect before the comparison.
    host.stepFrames(1);
    EXPECT_EQ(tvo::Director::getInstance()->getRunningScene(), firstHub) << "showing a banner changes nothing";

    // Opening removes the banner and leaves the flag and the game id in the settings, where the
    // hub can find them. The scene itself changes with the next frame.
    ASSERT_TRUE(banners.open(0));
    EXPECT_TRUE(banners.shown().empty());
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    EXPECT_TRUE(settings->getBoolForKey(SettingsKeys::kFromPushNotification, false));
    EXPECT_EQ(settings->getStringForKey(SettingsKeys::kPushGameId, ""), "match-9");
    host.stepFrames(1);
    tvo::Scene* hub = tvo::Director::getInstance()->getRunningScene();
    EXPECT_NE(hub, firstHub) << "a fresh hub";
    // The only banner has been used up, so index 0 no longer exists.
    EXPECT_FALSE(banners.open(0));
    host.shutdown();
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

}  // namespace

namespace {

// The driver's push commands on the booted game against the real service.
TEST(PushCommandsTest, FetchShowsTheBannersAndOpenBringsTheHub) {
    pushtest::PushService service;
    ASSERT_TRUE(service.up()) << service.log();
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
    // The address belongs to the whole process; it is remembered here and put back at the end for
    // the tests that follow.
    const std::string previousUrl = tvo::cloud::CloudAPI::baseUrl();
    tvo::cloud::CloudAPI::setBaseUrl(service.url());
    tvo::cloud::CloudAPI::resetForTesting();
    {
        tvo::runtime::GameHost host;
        ASSERT_TRUE(host.isBooted());
        std::ostringstream out;
        tvo::runtime::ScriptRunner runner(host, out);
        PushDevice device;
        tvo::platform::Services services;
        services.pushDevice = &device;
        // Done after the host has booted, because the host installs its own recorders. The device
        // is a local object, so installRecorders must replace it before this block ends.
        tvo::platform::install(services);
        tvo::runtime::registerPushCommands(runner);
        // The first fetch finds no messages but gives the device the id that is registered for bob
        // below.
        ASSERT_TRUE(runner.runString("wait 9\npush fetch\npush banners\n")) << runner.lastError();
        EXPECT_EQ(out.str(), "") << "nothing queued yet";
        EXPECT_TRUE(isHexToken(regId()));

        // Another player's turn for this device's player (the cloud calls step this game's frames).
        auto run = [&](const std::function<void(tvo::cloud::Completion)>& issue) {
            long status = -1;
            bool done = false;
            issue([&](const tvo::cloud::CloudResponse& r) { status = r.statusCode, done = true; });
            for (int i = 0; i < 30000 && !done; ++i) {
                host.stepFrames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return status;
        };
        // The order matters: bob is created and registers the device while signed in, then
        // creating ann makes her the signed-in player who stores the match and sends the message.
        ASSERT_EQ(run([](tvo::cloud::Completion d) {
                      tvo::cloud::UserService::getInstance()->CreateUser("bob", "pw-1234", "bob@players.test", nullptr,
                                                                         d);
                  }),
                  200);
        ASSERT_EQ(run([](tvo::cloud::Completion d) {
                      tvo::cloud::PushNotificationService::getInstance()->registerDeviceToken(regId(), "bob", "Android",
                                                                                              nullptr, d);
                  }),
                  200);
        ASSERT_EQ(run([](tvo::cloud::Completion d) {
                      tvo::cloud::UserService::getInstance()->CreateUser("ann", "pw-1234", "ann@players.test", nullptr,
                                                                         d);
                  }),
                  200);
        const std::string gameId = genRandomID();
        const std::string json = MatchDocument::create(gameId, "ann", "bob", 2, 1);
        // Both players' collections receive the same document with the same game id.
        for (const char* owner : {"games_ann", "games_bob"})
            ASSERT_EQ(run([&](tvo::cloud::Completion d) {
                          tvo::cloud::StorageService::getInstance()->InsertJsonDocument("VUZORU", owner, json, nullptr,
                                                                                        d);
                      }),
                      200);
        const std::map<std::string, std::string> payload = {{"alert", "ann is waiting for your turn."},
                                                            {"sound", pushtest::kSound},
                                                            {"badge", "2"},
                                                            {"game_id", gameId}};
        ASSERT_EQ(run([&](tvo::cloud::Completion d) {
                      tvo::cloud::PushNotificationService::getInstance()->sendPushMessageToUser("bob", payload, nullptr,
                                                                                                d);
                  }),
                  200);

        out.str("");
        // The fetch runs in the background, so it reports one held message; the banner itself is
        // printed only after the return to the foreground.
        ASSERT_TRUE(runner.runString("background\npush fetch\nforeground\npush banners\n")) << runner.lastError();
        EXPECT_EQ(out.str(),
                  "push: 1 held until the app comes back\npush: banner \"ann is waiting for your turn.\" game_id=" +
                      gameId + "\n");
        out.str("");
        // The one frame is needed because the hub is replaced on the frame after the banner opens.
        ASSERT_TRUE(runner.runString("push open\nframes 1\nexpect-scene iphoneMainMenu\nget push_game_id\n"))
            << runner.lastError();
        EXPECT_EQ(out.str(), "push_game_id=" + gameId + "\n");
        EXPECT_TRUE(tvo::UserDefault::getInstance()->getBoolForKey(SettingsKeys::kFromPushNotification, false));

        // Every form must fail, including a plain open, since the script above has already opened
        // the only banner. lastError then belongs to the last entry, push ring.
        for (const char* bad : {"push open", "push", "push open 0", "push fetch x", "push ring"})
            EXPECT_FALSE(runner.runString(bad)) << bad;
        EXPECT_NE(runner.lastError().find("usage: push"), std::string::npos);
        // The host shuts down while the device is still alive, and the shared state is reset only
        // after both have gone.
        host.shutdown();
        tvo::platform::installRecorders();
    }
    tvo::cloud::CloudAPI::setBaseUrl(previousUrl);
    tvo::cloud::CloudAPI::resetForTesting();
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

}  // namespace
