/*
 * Keeps the dialogs in a first-in, first-out queue and lets the front one take input and be drawn.
 * Both show() overloads append; handle() turns clicks and keys into press(), which removes the
 * front dialog and then runs its call-back. Hit testing and drawing both get their rectangles from
 * layout(), so the buttons react where they are seen as long as each call gets the window size in
 * its own units. The index of the button held down is shared between handle() and draw().
 */
#include "desktop/DialogOverlay.h"

#include <algorithm>
#include <cmath>

#include "desktop/TextCache.h"
#include "engine/FontResolver.h"

namespace tvo::desktop {

namespace {
// The getters return references, so an empty queue needs a string that outlives the call.
const std::string kEmpty;

const SDL_Color kPanel{16, 26, 36, 255};
const SDL_Color kAccent{242, 140, 40, 255};
const SDL_Color kText{232, 237, 242, 255};
const SDL_Color kGo{52, 179, 90, 255};
const SDL_Color kGoPressed{38, 136, 68, 255};
const SDL_Color kNo{74, 90, 106, 255};
const SDL_Color kNoPressed{56, 68, 82, 255};

// A frame `width` pixels thick just inside the rectangle.
void frame(SDL_Renderer* renderer, const SDL_FRect& r, SDL_Color color, float width) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_FRect edges[4] = {{r.x, r.y, r.w, width},
                                {r.x, r.y + r.h - width, r.w, width},
                                {r.x, r.y, width, r.h},
                                {r.x + r.w - width, r.y, width, r.h}};
    SDL_RenderFillRectsF(renderer, edges, 4);
}

// The right and bottom edges are excluded, so rectangles that touch never both claim a point.
bool inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

void drawText(SDL_Renderer* renderer, TextCache& texts, const std::string& text, int pixelSize, int wrap, float centreX,
              float topY, SDL_Color color) {
    const TextCache::Entry* e = texts.get(FontResolver::defaultFontPath(), pixelSize, text, wrap, 1);
    if (!e) return;
    SDL_SetTextureColorMod(e->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(e->texture, color.a);
    SDL_FRect dst{std::round(centreX - e->width * 0.5f), std::round(topY), float(e->width), float(e->height)};
    SDL_RenderCopyF(renderer, e->texture, nullptr, &dst);
    // The texture belongs to the cache and keeps its tint between draws, so it goes back to
    // neutral for the next user.
    SDL_SetTextureColorMod(e->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->texture, 255);
}
}  // namespace

void DialogOverlay::show(const std::string& message, const std::string& title) {
    m_queue.push_back(Dialog{message, title, false, 0, {}});
}

void DialogOverlay::show(const std::string& message, const std::string& title, int kind,
                         std::function<void(bool yes)> answer) {
    m_queue.push_back(Dialog{message, title, true, kind, std::move(answer)});
}

// The reference points into the queue and is dead once press() removes that dialog; copy the
// string to keep it longer.
const std::string& DialogOverlay::currentTitle() const { return m_queue.empty() ? kEmpty : m_queue.front().title; }
const std::string& DialogOverlay::currentMessage() const { return m_queue.empty() ? kEmpty : m_queue.front().message; }

// Everything scales with the window. At 960x640 the box is 576x320 at (192, 160) and a button
// 153.6x57.6 with its top at 396.8; Yes starts at x 297.6 and No at 508.8, while a lone OK sits
// centred at 403.2.
DialogOverlay::Layout DialogOverlay::layout(Size window) const {
    Layout l;
    float w = window.width, h = window.height;
    l.box = SDL_FRect{w * 0.2f, h * 0.25f, w * 0.6f, h * 0.5f};
    float bw = w * 0.16f, bh = h * 0.09f;
    float by = l.box.y + l.box.h - bh - h * 0.04f;
    bool question = !m_queue.empty() && m_queue.front().question;
    if (question) {
        l.buttonCount = 2;
        l.buttons[0] = SDL_FRect{w * 0.5f - bw - w * 0.03f, by, bw, bh};
        l.buttons[1] = SDL_FRect{w * 0.5f + w * 0.03f, by, bw, bh};
    } else {
        l.buttonCount = 1;
        l.buttons[0] = SDL_FRect{w * 0.5f - bw * 0.5f, by, bw, bh};
    }
    return l;
}

int DialogOverlay::buttonAt(Vec2 pixel, Size window) const {
    Layout l = layout(window);
    for (int i = 0; i < l.buttonCount; ++i)
        if (inside(l.buttons[i], pixel)) return i;
    return -1;
}

void DialogOverlay::press(bool yes) {
    if (m_queue.empty()) return;
    // Off the queue before the call-back runs: it may well ask the next question.
    Dialog d = std::move(m_queue.front());
    m_queue.pop_front();
    // The held index referred to the dialog just closed and must not carry over to the next one.
    m_pressed = -1;
    if (d.question && d.answer) d.answer(yes);
}

bool DialogOverlay::handle(const SDL_Event& e, Size window) {
    if (m_queue.empty()) return false;
    // A click counts only if it goes down and up on the same button; sliding off before letting go
    // cancels it. Button 0 is OK or Yes, hence b == 0 as the answer.
    auto release = [&](Vec2 p) {
        int b = buttonAt(p, window);
        if (b >= 0 && b == m_pressed) press(b == 0);
        m_pressed = -1;
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event. Those are swallowed without acting,
            // since the finger cases below already handle the tap.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                m_pressed = buttonAt(Vec2(float(e.button.x), float(e.button.y)), window);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                release(Vec2(float(e.button.x), float(e.button.y)));
            return true;
        case SDL_FINGERDOWN:
            // Finger coordinates are fractions of the window from 0 to 1, so they are scaled to
            // pixels first.
            m_pressed = buttonAt(Vec2(e.tfinger.x * window.width, e.tfinger.y * window.height), window);
            return true;
        case SDL_FINGERUP: release(Vec2(e.tfinger.x * window.width, e.tfinger.y * window.height)); return true;
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYUP: return true;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_y)
                press(true);
            else if (k == SDLK_ESCAPE || k == SDLK_n)
                press(!m_queue.front().question);
            return true;
        }
        // Other events, such as window changes or quit, stay with the caller even while a dialog
        // is open.
        default: return false;
    }
}

// Styled as the game's own panels (the loading panel, the push banner): a dark navy panel framed in
// the game's orange, the title in orange, light text, green for OK / Yes and slate for No.
void DialogOverlay::draw(SDL_Renderer* renderer, TextCache& texts, Size window) const {
    if (m_queue.empty()) return;
    const Dialog& d = m_queue.front();
    Layout l = layout(window);
    // Sizes are meant for a window 640 high: at 320 the scale is 0.5, giving a 15 pixel title and
    // 12 pixel text. The lower limit of 8 keeps tiny windows from asking for unusable font sizes.
    float s = window.height / 640.f;
    // A clip left over from earlier drawing would cut off the dimming layer and the panel.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 150);
    SDL_RenderFillRectF(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, kPanel.r, kPanel.g, kPanel.b, 245);
    SDL_RenderFillRectF(renderer, &l.box);
    frame(renderer, l.box, kAccent, std::max(2.f, 3 * s));

    float centre = l.box.x + l.box.w * 0.5f;
    int wrap = int(l.box.w - 40 * s);
    int titleSize = std::max(8, int(std::lround(30 * s)));
    int textSize = std::max(8, int(std::lround(24 * s)));
    float y = l.box.y + 24 * s;
    if (!d.title.empty()) {
        drawText(renderer, texts, d.title, titleSize, wrap, centre, y, kAccent);
        // Leaves room for one title line; a title that wraps does not push the message further
        // down.
        y += titleSize * 1.6f;
    }
    drawText(renderer, texts, d.message, textSize, wrap, centre, y, kText);

    const char* labels[2] = {d.question ? "Yes" : "OK", "No"};
    for (int i = 0; i < l.buttonCount; ++i) {
        const SDL_FRect& b = l.buttons[i];
        const SDL_Color fill = i == 0 ? (i == m_pressed ? kGoPressed : kGo) : (i == m_pressed ? kNoPressed : kNo);
        SDL_SetRenderDrawColor(renderer, fill.r, fill.g, fill.b, 255);
        SDL_RenderFillRectF(renderer, &b);
        // Wrap 0 keeps the label on one line, and 1.2 times the text size stands in for its height
        // when centring it.
        drawText(renderer, texts, labels[i], textSize, 0, b.x + b.w * 0.5f, b.y + (b.h - textSize * 1.2f) * 0.5f,
                 SDL_Color{255, 255, 255, 255});
    }
}

}  // namespace tvo::desktop
