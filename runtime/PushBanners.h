// What a device shows of the game's push messages: one banner per message with its "alert" text,
// announced by the sound the message names. A message that arrives while the app is in the
// background is held and shown when the app comes back. Opening a banner does what opening a
// notification does on the phone: the app leaves for the notification, the device stores
// "from_push_notification" = true and "push_game_id" = the message's "game_id", and the app comes
// back to the foreground, whose handler brings up the hub and the match.
//
// The texts come from the network: an alert is cut to kMaxAlertCharacters characters, a game id to
// kMaxGameIdBytes, and a sound that is not a bare file name plays the game's notification sound.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "runtime/PushDevice.h"

namespace tvo::runtime {

class GameHost;

class PushBanners {
public:
    static constexpr const char* kDefaultSound = "Push-Notification-Lug-Nut-Tighten.wav";
    static constexpr size_t kMaxAlertCharacters = 160;
    static constexpr size_t kMaxGameIdBytes = 128;

    struct Banner {
        std::string id;  // the message's id
        std::string alert, gameId, sound;
    };

    // The device's new messages: shown at once (each with its sound) unless `inBackground`.
    void receive(const std::vector<PushDevice::Message>& messages, bool inBackground);
    // The app is back: the held banners show, oldest first.
    void showHeld();

    // Shown banners, oldest first.
    const std::deque<Banner>& shown() const { return m_shown; }
    size_t heldCount() const { return m_held.size(); }

    // Opens shown banner `index` through `host` (see above) and takes it away. False for no such
    // banner.
    bool open(size_t index, GameHost& host);
    // Takes a banner away unopened.
    void dismiss(size_t index);

    static Banner bannerFor(const PushDevice::Message& message);

private:
    void show(Banner banner);

    std::deque<Banner> m_held, m_shown;
};

}  // namespace tvo::runtime
