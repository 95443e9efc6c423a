// The push seam without a service: the driver's push commands reach whatever device and banners
// the front end installed (here the headless recorders the host installs), and the headless
// banners open as a notification opens in the host.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingPushBanners.h"
#include "platform/recording/RecordingPushDevice.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/PushCommands.h"
#include "runtime/script/ScriptRunner.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace {

// Runs the driver's push commands from a script against the recording device and banners. One
// message is put into the device twice and fetched once; the script output, the device log, the
// banner list and the audio log must all agree on a single banner. A second script opens that
// banner, after which the hub is running and the game id can be read from the settings. The saved
// state is reset before the host boots and again after it is gone.
TEST(HeadlessPush, TheCommandsUseTheInstalledDeviceAndBanners) {
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
    {
        tvo::runtime::GameHost host;
        ASSERT_TRUE(host.isBooted());
        std::ostringstream out;
        tvo::runtime::ScriptRunner runner(host, out);
        tvo::runtime::registerPushCommands(runner);
        // Taken only once the host is booted, since the host installs the recorders.
        tvo::platform::RecordingPushDevice& device = *tvo::platform::recorders().pushDevice;
        const tvo::platform::PushDevice::Message message{
            "5", {{"alert", "ann is waiting for your turn."}, {"game_id", "match-5"}}};
        device.deliver(message);
        device.deliver(message);  // sent again: shown once

        ASSERT_TRUE(runner.runString("wait 9\npush fetch\n")) << runner.lastError();
        EXPECT_EQ(out.str(), "push: banner \"ann is waiting for your turn.\" game_id=match-5\n");
        EXPECT_EQ(device.log().count("fetch"), 1u);
        EXPECT_EQ(tvo::platform::recorders().pushBanners->shown().size(), 1u);
        // The message has no sound entry, so the last audio call must carry the default sound.
        EXPECT_EQ(tvo::platform::recorders().audio->log().calls().back().args.at(0),
                  tvo::platform::PushBanners::kDefaultSound);

        // Emptied so that the next comparison sees only what the second script prints.
        out.str("");
        ASSERT_TRUE(runner.runString("push open\nframes 1\nexpect-scene iphoneMainMenu\nget push_game_id\n"))
            << runner.lastError();
        EXPECT_EQ(out.str(), "push_game_id=match-5\n");
        EXPECT_TRUE(tvo::UserDefault::getInstance()->getBoolForKey(SettingsKeys::kFromPushNotification, false));
        EXPECT_TRUE(tvo::platform::recorders().pushBanners->shown().empty());
        host.shutdown();
    }
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

}  // namespace
