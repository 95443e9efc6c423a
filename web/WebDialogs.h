// Message boxes and yes/no questions as page elements over the canvas (platform::MessageBox and
// platform::YesNoDialog). show() only queues: the frame loop keeps running and the first queued
// dialog is on the page; while it is there it covers the canvas, so the game gets no pointer. A
// button (or Return / Escape) closes it; a yes/no answer goes to the game's call-back right then,
// between frames. Several dialogs show one by one.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/MessageBox.h"
#include "platform/YesNoDialog.h"

namespace tvo::web {

class WebDialogs : public platform::MessageBox, public platform::YesNoDialog {
public:
    WebDialogs();
    ~WebDialogs() override;
    WebDialogs(const WebDialogs&) = delete;
    WebDialogs& operator=(const WebDialogs&) = delete;

    void show(const std::string& message, const std::string& title) override;
    void show(const std::string& message, const std::string& title, int kind,
              std::function<void(bool yes)> answer) override;

    bool isOpen() const { return !m_queue.empty(); }
    size_t pendingCount() const { return m_queue.size(); }
    // Answers the open dialog as its button would (OK / Yes = true, No = false).
    void press(bool yes);
    // The dialog whose buttons the page's elements call (the one made last).
    static WebDialogs* active();

private:
    struct Dialog {
        std::string message, title;
        bool question = false;
        std::function<void(bool)> answer;
    };
    // Puts the first queued dialog on the page, or takes the page's one away.
    void present();

    std::deque<Dialog> m_queue;
};

}  // namespace tvo::web
