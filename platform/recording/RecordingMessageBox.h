// Message box that records what would have been shown.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

class RecordingMessageBox : public MessageBox {
public:
    // One message with its title, kept as named fields so a reader need not know the log's
    // argument order.
    struct Shown {
        std::string message, title;
    };
    void show(const std::string& message, const std::string& title) override;
    // Oldest first, and complete since the last clear().
    const std::vector<Shown>& shown() const { return m_shown; }
    const CallLog& log() const { return m_log; }
    void clear();

private:
    CallLog m_log;
    std::vector<Shown> m_shown;
};

}  // namespace tvo::platform
