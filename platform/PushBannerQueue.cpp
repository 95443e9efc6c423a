/*
 * Keeps two queues of banners: those held while in the background and those on show. Both ways
 * onto the screen pass through show(), which plays the sound, so a held banner stays silent until
 * showHeld() moves it over, oldest first.
 */
#include "platform/PushBannerQueue.h"

#include "engine/Log.h"
#include "platform/Services.h"

namespace tvo::platform {

void PushBannerQueue::receive(const std::vector<PushDevice::Message>& messages, bool inBackground) {
    for (const PushDevice::Message& m : messages) {
        Banner b = bannerFor(m);
        if (inBackground)
            m_held.push_back(std::move(b));
        else
            show(std::move(b));
    }
}

void PushBannerQueue::showHeld() {
    while (!m_held.empty()) {
        Banner b = std::move(m_held.front());
        m_held.pop_front();
        show(std::move(b));
    }
}

void PushBannerQueue::show(Banner banner) {
    services().audio->playEffect(banner.sound, false);
    m_shown.push_back(std::move(banner));
}

bool PushBannerQueue::open(size_t index) {
    if (index >= m_shown.size()) return false;
    // The banner is copied and removed before the opener runs, so the opener's reference stays
    // valid even if it changes the queue.
    Banner b = m_shown[index];
    m_shown.erase(m_shown.begin() + static_cast<long>(index));
    log("PUSH: notification opened");
    if (opener()) opener()(b);
    return true;
}

void PushBannerQueue::dismiss(size_t index) {
    if (index < m_shown.size()) m_shown.erase(m_shown.begin() + static_cast<long>(index));
}

void PushBannerQueue::clearBanners() {
    m_held.clear();
    m_shown.clear();
}

}  // namespace tvo::platform
