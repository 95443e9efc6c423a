// The headless banners: kept, never drawn (the driver prints them); opened through the opener the
// host sets.
#pragma once

#include "platform/PushBannerQueue.h"

namespace tvo::platform {

class RecordingPushBanners : public PushBannerQueue {
public:
    // Forgets every banner (the opener stays).
    void clear() { clearBanners(); }
};

}  // namespace tvo::platform
