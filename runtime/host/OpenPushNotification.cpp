/*
 * Plays the opening of a push banner on a host by sending it to the background, storing two
 * settings and bringing it forward.
 */
#include "runtime/host/OpenPushNotification.h"

#include "engine/UserDefault.h"
#include "runtime/host/GameHost.h"

namespace tvo::runtime {

namespace {

constexpr const char* kFromPushKey = "from_push_notification";
constexpr const char* kPushGameIdKey = "push_game_id";

}  // namespace

void openPushNotification(GameHost& host, const platform::PushBanners::Banner& banner) {
    // foreground() does nothing unless the host is in the background, so that state comes first.
    if (!host.isInBackground()) host.background();
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(kFromPushKey, true);
    settings->setStringForKey(kPushGameIdKey, banner.gameId);
    host.foreground();
}

}  // namespace tvo::runtime
