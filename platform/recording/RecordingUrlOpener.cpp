/*
 * Keeps addresses in a list beside the log instead of opening them.
 */
#include "platform/recording/RecordingUrlOpener.h"

namespace tvo::platform {

void RecordingUrlOpener::open(const std::string& url) {
    m_log.record("open", {url});
    m_opened.push_back(url);
}

void RecordingUrlOpener::clear() {
    m_log.clear();
    m_opened.clear();
}

}  // namespace tvo::platform
