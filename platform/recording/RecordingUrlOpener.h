// URL opener that records the addresses.
#pragma once

#include <string>
#include <vector>

#include "platform/UrlOpener.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

// Nothing leaves the process when open() is called.
class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
    // Addresses in the order opened, repeats included; CallLog's limit does not trim this list.
    const std::vector<std::string>& opened() const { return m_opened; }
    const CallLog& log() const { return m_log; }
    void clear();

private:
    CallLog m_log;
    std::vector<std::string> m_opened;
};

}  // namespace tvo::platform
