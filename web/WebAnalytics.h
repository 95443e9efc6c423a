// Usage analytics on the web (platform::Analytics): the events go to the log (the browser's
// console), nowhere else; a timed event logs its duration in frames of the game's clock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Analytics.h"

namespace tvo::web {

class WebAnalytics : public platform::Analytics {
public:
    void startSession(const std::string& apiKey) override;
    void logEvent(const std::string& name, bool timed = false) override;
    void endTimedEvent(const std::string& name) override;

private:
    std::map<std::string, uint64_t> m_timedSince;  // event -> frame it started in
};

}  // namespace tvo::web
