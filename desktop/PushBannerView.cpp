/*
 * Places, draws and hit-tests the message banner in window pixels. layout() serves both draw() and
 * partAt(), so what is seen and what can be clicked agree at any window size. handle() keeps the
 * part where a press began in m_pressed and reports a click only when the release lands on the
 * same part. draw() loads the picture on its first call, and release() must run while that
 * renderer still exists.
 */
#include "desktop/PushBannerView.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "desktop/TextCache.h"
#include "engine/FileUtils.h"
#include "engine/FontResolver.h"
#include "engine/Log.h"

namespace tvo::desktop {

namespace {

// The right and bottom edges are outside, so rectangles that touch share no point.
bool inside(const SDL_FRect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

}  // namespace

PushBannerView::~PushBannerView() { release(); }

void PushBannerView::release() {
    if (m_art) SDL_DestroyTexture(m_art);
    m_art = nullptr;
    // Lets a later draw() load the picture again, for example with a new renderer.
    m_artTried = false;
}

PushBannerView::Layout PushBannerView::layout(Size window) {
    // Each axis has its own scale. At 1136x640 both are 2, so the box is 384x120 at (8, 8) and the
    // cross 56x56 at (336, 8).
    const float sx = window.width / 568.f, sy = window.height / 320.f;
    Layout l;
    l.box = SDL_FRect{kLeft * sx, kTop * sy, kWidth * sx, kHeight * sy};
    // Places on the picture (points from its top left), as the pack draws it: the emblem left, the
    // cross in the top right corner, the text between them under the game's name.
    l.close = SDL_FRect{l.box.x + (kWidth - kCloseSize) * sx, l.box.y, kCloseSize * sx, kCloseSize * sy};
    l.text = SDL_FRect{l.box.x + 42 * sx, l.box.y + 19 * sy, 122 * sx, 38 * sy};
    return l;
}

PushBannerView::Click PushBannerView::partAt(Vec2 pixel, Size window) const {
    Layout l = layout(window);
    // The cross lies inside the box, so it has to be tested first.
    if (inside(l.close, pixel)) return Click::Dismiss;
    if (inside(l.box, pixel)) return Click::Open;
    return Click::None;
}

bool PushBannerView::handle(const SDL_Event& e, Size window, Click& click) {
    click = Click::None;
    // A press off the banner stores None, so its release is not claimed either.
    auto press = [&](Vec2 p) {
        m_pressed = partAt(p, window);
        return m_pressed != Click::None;
    };
    auto lift = [&](Vec2 p) {
        if (m_pressed == Click::None) return false;
        const Click part = partAt(p, window);
        // Sliding off the pressed part before lifting gives no click, yet the release is still the
        // banner's.
        if (part == m_pressed) click = part;
        m_pressed = Click::None;
        return true;
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            return press(Vec2(float(e.button.x), float(e.button.y)));
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            return lift(Vec2(float(e.button.x), float(e.button.y)));
        case SDL_FINGERDOWN: return press(Vec2(e.tfinger.x * window.width, e.tfinger.y * window.height));
        case SDL_FINGERUP: return lift(Vec2(e.tfinger.x * window.width, e.tfinger.y * window.height));
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION:
            // A press that began on the banner stays the banner's until it is lifted.
            return m_pressed != Click::None;
        default: return false;
    }
}

void PushBannerView::draw(SDL_Renderer* renderer, TextCache& texts, Size window, const std::string& alert) {
    if (!m_artTried) {
        // Set before the attempt, so a missing picture is looked up and logged once and not on
        // every frame.
        m_artTried = true;
        const std::string path = FileUtils::getInstance()->fullPathForFilename(kPicture);
        m_art = path.empty() ? nullptr : IMG_LoadTexture(renderer, path.c_str());
        if (!m_art) log("BANNER: cannot load %s; drawing a plain box", kPicture);
    }
    const Layout l = layout(window);
    // A clip rectangle left by earlier drawing would cut the banner off.
    SDL_RenderSetClipRect(renderer, nullptr);
    if (m_art) {
        SDL_RenderCopyF(renderer, m_art, nullptr, &l.box);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 16, 26, 36, 240);
        SDL_RenderFillRectF(renderer, &l.box);
    }
    const float sy = window.height / 320.f;
    // 10 points scaled by the window height, at least 8 pixels: a height of 640 gives 20, and 160
    // would give 5 but is raised to 8.
    const int size = std::max(8, int(std::lround(10 * sy)));
    const TextCache::Entry* e = texts.get(FontResolver::defaultFontPath(), size, alert, int(l.text.w), 0);
    if (!e) return;
    // At most the text area: a long text shows its first lines.
    const float h = std::min(float(e->height), l.text.h);
    const float w = std::min(float(e->width), l.text.w);
    // Source and target have the same size apart from a fraction of a pixel, so a long text is cut
    // off and not squeezed.
    SDL_Rect src{0, 0, int(w), int(h)};
    SDL_FRect dst{std::round(l.text.x), std::round(l.text.y + (l.text.h - h) / 2), w, h};
    SDL_SetTextureColorMod(e->texture, 240, 240, 236);
    SDL_RenderCopyF(renderer, e->texture, &src, &dst);
    // The colour modulation stays on the texture, which belongs to the cache, so it is put back to
    // neutral for the next user.
    SDL_SetTextureColorMod(e->texture, 255, 255, 255);
}

}  // namespace tvo::desktop
