// An offscreen SDL window with the software renderer, the front end's draw-list renderer and a
// headless host without the game, for render tests of engine scenes.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "desktop/DrawListRenderer.h"
#include "desktop/ExactFit.h"
#include "engine/Director.h"
#include "engine/Geometry.h"
#include "runtime/host/GameHost.h"

// Renders engine scenes into a hidden SDL window and lets a test read the resulting pixels. The
// constructor builds the host, window, renderer and fit; renderFrame then advances the engine,
// draws its draw list and copies the picture into a buffer. The pixel readers index that buffer,
// so a frame must be rendered before they are called, and they show the last one until the next
// render. Colours are compared with a tolerance.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// Alpha is ignored, and the tolerance is inclusive for each channel: 249 matches 255, 248 does
// not.
inline bool near(Rgba c, Rgba want, int tolerance = 6) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& o, Rgba c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

class OffscreenCanvas {
public:
    explicit OffscreenCanvas(const std::string& assetsDir, int width = 1136, int height = 640) {
        // Both variables must be set before SDL_Init, which chooses its drivers from them.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        tvo::runtime::GameHost::Options o;
        o.assetsDir = assetsDir;
        o.bootGame = false;
        host = std::make_unique<tvo::runtime::GameHost>(o);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) ADD_FAILURE() << SDL_GetError();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        TTF_Init();
        window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) ADD_FAILURE() << SDL_GetError();
        drawer = std::make_unique<tvo::desktop::DrawListRenderer>(renderer);
        fit = tvo::desktop::ExactFit(tvo::Director::getInstance()->getDesignResolutionSize(),
                                     tvo::Size(float(width), float(height)));
    }
    // Goes from user to used: the drawer was built on the renderer and the renderer on the window,
    // and all three must be gone before SDL_Quit.
    ~OffscreenCanvas() {
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
        host.reset();
    }

    // One frame of the engine, then the draw list drawn over black and read back.
    void renderFrame() {
        host->stepFrames(1);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawer->render(tvo::Director::getInstance()->getDrawList(), fit);
        int w = int(fit.windowSize().width), h = int(fit.windowSize().height);
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
        // RGBA32 means the bytes lie in R, G, B, A order on any machine, which at() relies on.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    }
    // Counts from the top left without a bounds check, so the point must lie inside the window. At
    // width 1136, pixel (10, 2) starts at byte (2 * 1136 + 10) * 4 = 9128.
    Rgba at(int x, int y) const {
        int w = int(fit.windowSize().width);
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // The pixel a design point lands on.
    Rgba atDesign(tvo::Vec2 p) const {
        tvo::Vec2 px = fit.designToWindow(p);
        return at(int(px.x), int(px.y));
    }

    std::unique_ptr<tvo::runtime::GameHost> host;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<tvo::desktop::DrawListRenderer> drawer;
    tvo::desktop::ExactFit fit;
    std::vector<uint8_t> pixels;
};
