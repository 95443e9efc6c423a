/*
 * Writes analytics events to the log and remembers the start frame of timed ones until they end.
 */
#include "web/WebAnalytics.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace tvo::web {

void WebAnalytics::startSession(const std::string&) {
    // The key is the service's secret for the phone apps: never written out.
    log("ANALYTICS: session started");
}

void WebAnalytics::logEvent(const std::string& name, bool timed) {
    log("ANALYTICS: %s%s", name.c_str(), timed ? " (timed)" : "");
    // Starting the same event again overwrites its frame, so the duration counts from the latest
    // start: 120 to 300 logs 180.
    if (timed) m_timedSince[name] = Director::getInstance()->getFrameCount();
}

void WebAnalytics::endTimedEvent(const std::string& name) {
    auto it = m_timedSince.find(name);
    // Not started as timed, or already ended.
    if (it == m_timedSince.end()) {
        log("ANALYTICS: %s ended", name.c_str());
        return;
    }
    log("ANALYTICS: %s ended after %llu frames", name.c_str(),
        static_cast<unsigned long long>(Director::getInstance()->getFrameCount() - it->second));
    m_timedSince.erase(it);
}

}  // namespace tvo::web
