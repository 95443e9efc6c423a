// Analytics that sends nothing and records sessions and events.
#pragma once

#include "platform/Analytics.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

class RecordingAnalytics : public Analytics {
public:
    void startSession(const std::string& apiKey) override;
    void logEvent(const std::string& name, bool timed = false) override;
    void endTimedEvent(const std::string& name) override;

    // The key itself is not kept: the log records only that a session started and the key length.
    const CallLog& log() const { return m_log; }
    bool hasSession() const { return m_session; }
    void clear();

private:
    CallLog m_log;
    bool m_session = false;
};

}  // namespace tvo::platform
