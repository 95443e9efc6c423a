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

// Characters that would break the banner's one line or turn its text around: the C0 and C1 controls,
// DEL, the line and paragraph separators and the bidirectional embeddings, overrides, isolates and
// marks (a name with a right-to-left override could make the alert read as another).
bool breaksTheLine(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202a && cp <= 0x202e) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200e || cp == 0x200f || cp == 0x061c;
}

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        utf8::append(out, breaksTheLine(cp) ? ' ' : cp);
    }
    return out;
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
