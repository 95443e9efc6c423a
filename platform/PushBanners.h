// What a device shows of the game's push messages: one banner per message with its "alert" text,
// announced by the sound the message names. A message that arrives while the app is in the
// background is held and shown when the app comes back. Opening a banner does what opening a
// notification does on the phone; the front end says how (setOpener): the app leaves for the
// notification, "from_push_notification" = true and "push_game_id" = the banner's game id are
// stored, and the app comes back to the foreground, whose handler brings up the hub and the match.
//
// The texts come from the network: an alert is cut to kMaxAlertCharacters characters, a game id to
// kMaxGameIdBytes, and a sound that is not a bare file name plays the game's notification sound.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/PushDevice.h"

namespace tvo::platform {

class PushBanners {
public:
    static constexpr const char* kDefaultSound = "Push-Notification-Lug-Nut-Tighten.wav";
    static constexpr size_t kMaxAlertCharacters = 160;
    static constexpr size_t kMaxGameIdBytes = 128;

    struct Banner {
        std::string id;  // the message's id
        std::string alert, gameId, sound;
    };
    using Opener = std::function<void(const Banner&)>;

    virtual ~PushBanners() = default;

    // The device's new messages: shown at once (each with its sound) unless `inBackground`.
    virtual void receive(const std::vector<PushDevice::Message>& messages, bool inBackground) = 0;
    // The app is back: the held banners show, oldest first.
    virtual void showHeld() = 0;

    // Shown banners, oldest first.
    virtual const std::deque<Banner>& shown() const = 0;
    virtual size_t heldCount() const = 0;

    // Takes shown banner `index` away and opens it through the opener. False for no such banner.
    virtual bool open(size_t index) = 0;
    // Takes a banner away unopened.
    virtual void dismiss(size_t index) = 0;

    // How the front end opens a banner (nothing happens but its removal until one is set).
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The banner a message shows, cut to size.
    static Banner bannerFor(const PushDevice::Message& message);

protected:
    const Opener& opener() const { return m_opener; }

private:
    Opener m_opener;
};

}  // namespace tvo::platform
