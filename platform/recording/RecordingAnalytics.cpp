/*
 * Logs session and event calls and keeps a session flag that startSession raises and clear()
 * lowers; events are logged whether or not a session was started.
 */
#include "platform/recording/RecordingAnalytics.h"

namespace tvo::platform {

void RecordingAnalytics::startSession(const std::string& apiKey) {
    m_log.record("startSession", {"key of " + std::to_string(apiKey.size()) + " characters"});
    m_session = true;
}

void RecordingAnalytics::logEvent(const std::string& name, bool timed) {
    // The second argument tells timed events from single ones.
    m_log.record("logEvent", {name, timed ? "timed" : "once"});
}

void RecordingAnalytics::endTimedEvent(const std::string& name) { m_log.record("endTimedEvent", {name}); }

void RecordingAnalytics::clear() {
    m_log.clear();
    m_session = false;
}

}  // namespace tvo::platform
