/*
 * Turns push messages into banners with bounded texts and moves each through two queues: one for
 * banners held while the app is in the background, one for banners on show. A banner enters the
 * second queue as its sound plays and leaves it when opened or dismissed. Opening hands the game
 * id over through the stored settings, so these are written after the app has left and before it
 * returns.
 */
#include "runtime/PushBanners.h"

#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/Utf8.h"
#include "platform/Services.h"
#include "runtime/host/GameHost.h"

namespace tvo::runtime {

namespace {

constexpr const char* kFromPushKey = "from_push_notification";
constexpr const char* kPushGameIdKey = "push_game_id";

// A separator or a leading dot would let a name lead out of the sound folder: "../a.wav" fails at
// its first character, "a/b.wav" at the slash.
bool isBareFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\') return false;
    return true;
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

}  // namespace

PushBanners::Banner PushBanners::bannerFor(const PushDevice::Message& message) {
    Banner b;
    b.id = message.id;
    b.alert = oneLine(message.value("alert"));
    // Counts characters, not bytes, and the dots are part of the limit: 161 characters become 157
    // plus "...", 160 in all.
    if (utf8::length(b.alert) > kMaxAlertCharacters) b.alert = utf8::prefix(b.alert, kMaxAlertCharacters - 3) + "...";
    b.gameId = message.value("game_id");
    if (b.gameId.size() > kMaxGameIdBytes) b.gameId.clear();  // names no match of ours
    const std::string sound = message.value("sound");
    b.sound = isBareFileName(sound) ? sound : kDefaultSound;
    return b;
}

void PushBanners::receive(const std::vector<PushDevice::Message>& messages, bool inBackground) {
    for (const PushDevice::Message& m : messages) {
        Banner b = bannerFor(m);
        if (inBackground)
            m_held.push_back(std::move(b));
        else
            show(std::move(b));
    }
}

void PushBanners::showHeld() {
    while (!m_held.empty()) {
        Banner b = std::move(m_held.front());
        m_held.pop_front();
        show(std::move(b));
    }
}

void PushBanners::show(Banner banner) {
    platform::services().audio->playEffect(banner.sound, false);
    m_shown.push_back(std::move(banner));
}

bool PushBanners::open(size_t index, GameHost& host) {
    if (index >= m_shown.size()) return false;
    // Copied first, because the erase destroys the element and moves later banners down one index.
    Banner b = m_shown[index];
    m_shown.erase(m_shown.begin() + static_cast<long>(index));
    log("PUSH: notification opened");
    if (!host.isInBackground()) host.background();
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(kFromPushKey, true);
    settings->setStringForKey(kPushGameIdKey, b.gameId);
    host.foreground();
    return true;
}

void PushBanners::dismiss(size_t index) {
    if (index < m_shown.size()) m_shown.erase(m_shown.begin() + static_cast<long>(index));
}

}  // namespace tvo::runtime
