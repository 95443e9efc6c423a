// Yes/no dialog that keeps the questions pending until a test or script answers them.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/YesNoDialog.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

class RecordingYesNoDialog : public YesNoDialog {
public:
    struct Pending {
        std::string message, title;
        int kind = 0;
        std::function<void(bool)> answer;
    };
    void show(const std::string& message, const std::string& title, int kind,
              std::function<void(bool yes)> answer) override;

    // Answers the oldest pending dialog (its callback runs now); false when none is pending.
    bool answer(bool yes);
    const std::deque<Pending>& pending() const { return m_pending; }
    size_t pendingCount() const { return m_pending.size(); }
    // "show" and "answer" calls, in order.
    const CallLog& log() const { return m_log; }
    void clear();

private:
    CallLog m_log;
    std::deque<Pending> m_pending;
};

}  // namespace tvo::platform
