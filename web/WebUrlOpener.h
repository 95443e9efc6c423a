// Opens web addresses in a new tab (platform::UrlOpener). Only http and https addresses without
// spaces or control characters are opened; the new tab gets no handle back to the game's page.
// The game opens an address right after the tap that asked for it, within the browser's window
// for pop-ups a tap allows.
#pragma once

#include <string>

#include "platform/UrlOpener.h"

namespace tvo::web {

class WebUrlOpener : public platform::UrlOpener {
public:
    void open(const std::string& url) override;
    static bool isOpenable(const std::string& url);
};

}  // namespace tvo::web
