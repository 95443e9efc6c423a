/*
 * Routes events and drawing to the banner at the front of the queue; the view reports what a click
 * meant, and index 0 is then opened or dismissed.
 */
#include "desktop/DesktopPushBanners.h"

namespace tvo::desktop {

bool DesktopPushBanners::open(size_t index) {
    // Drops a press still in progress before the queue acts.
    m_view.cancelPress();
    return PushBannerQueue::open(index);
}

bool DesktopPushBanners::handle(const SDL_Event& event, Size window) {
    if (shown().empty()) return false;
    PushBannerView::Click click = PushBannerView::Click::None;
    if (!m_view.handle(event, window, click)) return false;
    if (click == PushBannerView::Click::Open) open(0);
    if (click == PushBannerView::Click::Dismiss) dismiss(0);
    return true;
}

void DesktopPushBanners::draw(SDL_Renderer* renderer, TextCache& texts, Size windowPixels) {
    if (!shown().empty()) m_view.draw(renderer, texts, windowPixels, shown().front().alert);
}

}  // namespace tvo::desktop
