// The web's push banners (platform::PushBanners): the first banner shown is a page element at the
// top of the page over the game; a click on it opens it (as a notification is opened on a phone),
// a click on its cross puts it away. The page's element follows the queue once a frame (sync()).
#pragma once

#include <string>

#include "platform/PushBannerQueue.h"

namespace tvo::web {

class WebPushBanners : public platform::PushBannerQueue {
public:
    WebPushBanners();
    ~WebPushBanners() override;
    WebPushBanners(const WebPushBanners&) = delete;
    WebPushBanners& operator=(const WebPushBanners&) = delete;

    // Puts the first shown banner on the page, or takes the page's one away when none is shown.
    void sync();
    // From the page: a click on the banner or on its cross.
    void clicked(bool dismiss);

    static WebPushBanners* active();

private:
    std::string m_onPage;  // id of the banner on the page ("" for none)
    bool m_pageShowsOne = false;
};

}  // namespace tvo::web
