// The banners a device shows, held while the app is in the background: the part every front end's
// banners share (the desktop draws the first shown one over the game; the headless one only keeps
// them). Showing a banner plays its sound through the installed audio.
#pragma once

#include <deque>

#include "platform/PushBanners.h"

namespace tvo::platform {

class PushBannerQueue : public PushBanners {
public:
    void receive(const std::vector<PushDevice::Message>& messages, bool inBackground) override;
    void showHeld() override;
    const std::deque<Banner>& shown() const override { return m_shown; }
    size_t heldCount() const override { return m_held.size(); }
    bool open(size_t index) override;
    void dismiss(size_t index) override;

protected:
    // Forgets every banner, shown or held.
    void clearBanners();

private:
    void show(Banner banner);

    std::deque<Banner> m_held, m_shown;
};

}  // namespace tvo::platform
