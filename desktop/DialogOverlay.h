// Message boxes and yes/no questions drawn inside the window, over the game.
//
// show() only queues: the frame loop keeps running, and the dialog is drawn on top of the game
// each frame. While one is open it takes every pointer and key event (it is modal for the player,
// not for the loop). A click on a button closes it; a yes/no answer goes to the game's call-back
// right then, between frames, on the main thread. Several dialogs queue up and show one by one.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <SDL.h>

#include "engine/Geometry.h"
#include "platform/MessageBox.h"
#include "platform/YesNoDialog.h"

namespace tvo::desktop {

class TextCache;

class DialogOverlay : public platform::MessageBox, public platform::YesNoDialog {
public:
    void show(const std::string& message, const std::string& title) override;
    void show(const std::string& message, const std::string& title, int kind,
              std::function<void(bool yes)> answer) override;

    bool isOpen() const { return !m_queue.empty(); }
    size_t pendingCount() const { return m_queue.size(); }
    const std::string& currentTitle() const;
    const std::string& currentMessage() const;

    // Window pixel rectangles of the open dialog for a window of `window` pixels.
    struct Layout {
        SDL_FRect box;
        SDL_FRect buttons[2];  // OK alone, or Yes then No
        int buttonCount = 0;
    };
    Layout layout(Size window) const;

    // Mouse, finger and key events while a dialog is open: true when taken. `window` is the
    // window size the event coordinates are in.
    bool handle(const SDL_Event& event, Size window);
    // Answers the open dialog as its button would (OK / Yes = true, No = false).
    void press(bool yes);

    void draw(SDL_Renderer* renderer, TextCache& texts, Size windowPixels) const;

private:
    struct Dialog {
        std::string message, title;
        bool question = false;
        int kind = 0;
        std::function<void(bool)> answer;
    };
    int buttonAt(Vec2 pixel, Size window) const;

    std::deque<Dialog> m_queue;
    int m_pressed = -1;  // button under a press that has not been released yet
};

}  // namespace tvo::desktop
