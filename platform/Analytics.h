// Usage analytics: a session started with the service key, named events, timed events.
#pragma once

#include <string>

namespace tvo::platform {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void startSession(const std::string& apiKey) = 0;
    virtual void logEvent(const std::string& name, bool timed = false) = 0;
    virtual void endTimedEvent(const std::string& name) = 0;
};

}  // namespace tvo::platform
