// The banner a message for the game shows in the window, the desktop's stand-in for a phone's
// notification: the banner picture of the pack over the top of the hub's left column (where only
// the game's name is, so no Back button or screen title is covered), the alert text on it, and a
// cross of finger size that puts it away. A click on the banner opens it; the event is the
// banner's, the game never sees it.
#pragma once

#include <string>

#include <SDL.h>

#include "engine/Geometry.h"

namespace tvo::desktop {

class TextCache;

class PushBannerView {
public:
    static constexpr const char* kPicture = "PushBanner@2x.png";
    // Design points: the banner picture's size and its distance from the window's top left corner
    // (inside the hub's left column, which ends at x = 199), and the cross's square.
    static constexpr float kWidth = 192, kHeight = 60, kLeft = 4, kTop = 4, kCloseSize = 28;

    enum class Click { None, Open, Dismiss };
    struct Layout {
        SDL_FRect box;
        SDL_FRect close;
        SDL_FRect text;
    };

    ~PushBannerView();

    // Window pixel rectangles for a window of `window` pixels (the design area stretched onto it).
    static Layout layout(Size window);
    // Mouse and finger events while a banner shows: true when the event is the banner's. A press
    // and release on the cross is Dismiss, anywhere else on the banner Open.
    bool handle(const SDL_Event& event, Size window, Click& click);
    void cancelPress() { m_pressed = Click::None; }

    void draw(SDL_Renderer* renderer, TextCache& texts, Size windowPixels, const std::string& alert);
    // Frees the picture (before the renderer goes).
    void release();

private:
    Click partAt(Vec2 pixel, Size window) const;

    SDL_Texture* m_art = nullptr;
    bool m_artTried = false;
    Click m_pressed = Click::None;
};

}  // namespace tvo::desktop
