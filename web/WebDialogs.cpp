/*
 * Shows queued message boxes and yes/no questions as HTML elements, one at a time, and carries the
 * player's answer back to C++. Both show() overloads append to the queue, and present() hands its
 * front to a JavaScript function that rebuilds the page's dialog from scratch. A button or key
 * calls the exported tvo_web_dialog_answer(), which forwards to press() on the instance in
 * s_active. press() takes the answered dialog off, presents the next and only then runs the
 * call-back.
 */
#include "web/WebDialogs.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, tvo_dialog_present, (const char* titlePtr, const char* messagePtr, int question), {
    var old = document.getElementById('tvo-dialog');
    if (old) old.remove();
    if (!messagePtr) return;
    var backdrop = document.createElement('div');
    backdrop.id = 'tvo-dialog';
    backdrop.className = 'tvo-dialog-backdrop';
    var box = document.createElement('div');
    box.className = 'tvo-dialog';
    box.setAttribute('role', question ? 'alertdialog' : 'dialog');
    var title = UTF8ToString(titlePtr);
    if (title) {
        var h = document.createElement('div');
        h.className = 'tvo-dialog-title';
        h.textContent = title;
        box.appendChild(h);
    }
    var p = document.createElement('div');
    p.className = 'tvo-dialog-message';
    p.textContent = UTF8ToString(messagePtr);
    box.appendChild(p);
    var row = document.createElement('div');
    row.className = 'tvo-dialog-buttons';
    var labels = question ? ['Yes', 'No'] : ['OK'];
    labels.forEach(function(label, i) {
        var b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.dataset.answer = i === 0 ? 'yes' : 'no';
        b.addEventListener('click', function(ev) {
            ev.preventDefault();
            // The first button answers 1, so OK on a plain message counts as yes.
            _tvo_web_dialog_answer(i === 0 ? 1 : 0);
        });
        row.appendChild(b);
    });
    box.appendChild(row);
    backdrop.appendChild(box);
    // Return answers as the first button, Escape as the last (OK for a message).
    backdrop.tabIndex = -1;
    backdrop.addEventListener('keydown', function(ev) {
        if (ev.key === 'Enter') { ev.preventDefault(); _tvo_web_dialog_answer(1); }
        else if (ev.key === 'Escape') { ev.preventDefault(); _tvo_web_dialog_answer(question ? 0 : 1); }
    });
    // Nothing under the dialog sees its pointers, and the page does not scroll under a finger.
    ['touchstart', 'touchmove', 'contextmenu'].forEach(function(type) {
        // Needs passive: false, because preventDefault() is ignored in a passive listener. Buttons
        // are exempt: cancelling their touchstart would also suppress the click that answers.
        backdrop.addEventListener(type, function(ev) { if (ev.target.tagName !== 'BUTTON') ev.preventDefault(); },
                                  { passive: false });
    });
    document.body.appendChild(backdrop);
    backdrop.focus();
});
// clang-format on

namespace {
// The page's handlers carry no object pointer, so they reach the C++ side through this one.
tvo::web::WebDialogs* s_active = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tvo_web_dialog_answer(int yes) {
    if (s_active) s_active->press(yes != 0);
}

namespace tvo::web {

WebDialogs::WebDialogs() { s_active = this; }

WebDialogs::~WebDialogs() {
    // A later instance may have taken s_active over; clearing it then would cut that one off from
    // its buttons.
    if (s_active == this) s_active = nullptr;
    if (!m_queue.empty()) tvo_dialog_present(nullptr, nullptr, 0);
}

WebDialogs* WebDialogs::active() { return s_active; }

void WebDialogs::show(const std::string& message, const std::string& title) {
    m_queue.push_back(Dialog{message, title, false, {}});
    // Size 1 means the queue was empty and the page is free. Otherwise press() presents this
    // dialog when its turn comes.
    if (m_queue.size() == 1) present();
}

void WebDialogs::show(const std::string& message, const std::string& title, int, std::function<void(bool yes)> answer) {
    m_queue.push_back(Dialog{message, title, true, std::move(answer)});
    if (m_queue.size() == 1) present();
}

void WebDialogs::present() {
    if (m_queue.empty()) {
        tvo_dialog_present(nullptr, nullptr, 0);
        return;
    }
    const Dialog& d = m_queue.front();
    tvo_dialog_present(d.title.c_str(), d.message.c_str(), d.question ? 1 : 0);
}

void WebDialogs::press(bool yes) {
    if (m_queue.empty()) return;
    // Off the queue before the call-back runs: it may well ask the next question.
    Dialog d = std::move(m_queue.front());
    m_queue.pop_front();
    present();
    // With nothing else queued, a show() from the call-back takes the size from 0 to 1 and so
    // appears at once.
    if (d.question && d.answer) d.answer(yes);
}

}  // namespace tvo::web
