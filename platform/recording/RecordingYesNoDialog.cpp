/*
 * Stands in for an interactive dialog: show() logs each question and queues it with its callback,
 * and answer() later settles the oldest one with the reply it is given.
 */
#include "platform/recording/RecordingYesNoDialog.h"

namespace tvo::platform {

void RecordingYesNoDialog::show(const std::string& message, const std::string& title, int kind,
                                std::function<void(bool yes)> answer) {
    m_log.record("show", {message, title, std::to_string(kind)});
    m_pending.push_back({message, title, kind, std::move(answer)});
}

bool RecordingYesNoDialog::answer(bool yes) {
    if (m_pending.empty()) return false;
    // Taken off the queue first: the answer may open another dialog.
    Pending dialog = std::move(m_pending.front());
    m_pending.pop_front();
    m_log.record("answer", {dialog.message, yes ? "yes" : "no", std::to_string(dialog.kind)});
    // The callback may be empty; the question is still logged and counts as answered.
    if (dialog.answer) dialog.answer(yes);
    return true;
}

void RecordingYesNoDialog::clear() {
    m_log.clear();
    m_pending.clear();
}

}  // namespace tvo::platform
