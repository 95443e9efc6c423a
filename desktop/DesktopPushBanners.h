// The desktop's push banners (platform::PushBanners): the first banner shown is drawn over the
// game by PushBannerView, a click on it opens it and a click on its cross puts it away; the event
// is the banner's, the game never sees it.
#pragma once

#include <SDL.h>

#include "desktop/PushBannerView.h"
#include "engine/Geometry.h"
#include "platform/PushBannerQueue.h"

namespace tvo::desktop {

class TextCache;

class DesktopPushBanners : public platform::PushBannerQueue {
public:
    bool open(size_t index) override;

    // Mouse and finger events while a banner shows: true when the event is the banner's.
    bool handle(const SDL_Event& event, Size window);
    void cancelPress() { m_view.cancelPress(); }
    void draw(SDL_Renderer* renderer, TextCache& texts, Size windowPixels);
    // Frees the picture (before the renderer goes).
    void release() { m_view.release(); }

private:
    PushBannerView m_view;
};

}  // namespace tvo::desktop
