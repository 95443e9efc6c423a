// Opening a push banner in our hosts, as opening a notification does on the phone: the app leaves
// for the notification, the device stores "from_push_notification" = true and "push_game_id" = the
// banner's game id, and the app comes back to the foreground, whose handler brings up the hub and
// the match. The opener the desktop and the headless host give their banners (PushBanners::setOpener).
#pragma once

#include "platform/PushBanners.h"

namespace tvo::runtime {

class GameHost;

void openPushNotification(GameHost& host, const platform::PushBanners::Banner& banner);

}  // namespace tvo::runtime
