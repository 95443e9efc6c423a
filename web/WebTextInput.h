// Text entry for the engine's edit boxes with a page <input> (platform::TextInput): placed over the
// edit box (so a phone shows its keyboard and its own text tools) and focused while the box edits.
// What the player types reaches the box as deletions and insertions (TextChange), so the box's
// length limit and delegate see every change; Return submits, Escape ends editing. The input is
// transparent: the game draws the box and its text as on every other front end.
#pragma once

#include <string>

#include "platform/TextInput.h"
#include "web/Letterbox.h"

namespace tvo::web {

class WebTextInput : public platform::TextInput {
public:
    WebTextInput();
    ~WebTextInput() override;
    WebTextInput(const WebTextInput&) = delete;
    WebTextInput& operator=(const WebTextInput&) = delete;

    void beginTextInput(EditBox* box) override;
    void endTextInput() override;
    bool isActive() const { return m_active; }

    // Keeps the input over the focused box (the box may move, the page may resize); `cssFit` maps
    // design points to the page's CSS pixels. Once a frame.
    void follow(const Letterbox& cssFit);

    // From the page: the input's whole value now; Return; Escape.
    void changed(const std::string& value);
    void submit();
    void cancel();

    static WebTextInput* active();

private:
    bool m_active = false;
    float m_placed[4] = {-1, -1, -1, -1};  // left, top, width, height last given to the page
};

}  // namespace tvo::web
