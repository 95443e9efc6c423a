#include "platform/PushBanners.h"

#include "engine/Utf8.h"

namespace tvo::platform {

namespace {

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
    if (utf8::length(b.alert) > kMaxAlertCharacters) b.alert = utf8::prefix(b.alert, kMaxAlertCharacters - 3) + "...";
    b.gameId = message.value("game_id");
    if (b.gameId.size() > kMaxGameIdBytes) b.gameId.clear();  // names no match of ours
    const std::string sound = message.value("sound");
    b.sound = isBareFileName(sound) ? sound : kDefaultSound;
    return b;
}

}  // namespace tvo::platform
