// Opens a web address outside the game (browser, store).
#pragma once

#include <string>

namespace tvo::platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

}  // namespace tvo::platform
