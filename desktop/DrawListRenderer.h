// Draws the director's draw list with SDL2's renderer.
//
// Scale, rotation, flips and fades all come from the corners, texture coordinates and colours
// the engine computed. Upright quads (the common case) are copies with flips and colour
// modulation; turned ones go through SDL_RenderGeometry as triangles, consecutive ones with the
// same texture and clip rectangle in one call. Clipped quads are drawn under SDL's clip rectangle.
#pragma once

#include <vector>

#include <SDL.h>

#include "desktop/ExactFit.h"
#include "desktop/TextCache.h"
#include "desktop/TextureStore.h"
#include "engine/DrawList.h"

namespace tvo::desktop {

class DrawListRenderer {
public:
    explicit DrawListRenderer(SDL_Renderer* renderer);

    // Draws the quads in order onto the current target (no clear, no present).
    void render(const DrawList& list, const ExactFit& fit);
    // Call once per presented frame: ages the caches.
    void endFrame();

    TextureStore& textures() { return m_textures; }
    TextCache& texts() { return m_texts; }
    // The window pixel rectangle for a design-space clip rectangle (edges rounded to pixels).
    static SDL_Rect clipToPixels(const Rect& clip, const ExactFit& fit);

private:
    // One quad in window pixels (corners bottom-left, bottom-right, top-right, top-left); `tex`
    // nullptr for a flat colour.
    void drawQuad(SDL_Texture* tex, float tw, float th, float u0, float v0, float u1, float v1,
                  const Vec2 pixelCorners[4], Color4B color, bool opaque = false);
    void addText(const DrawQuad& q, const ExactFit& fit, const SDL_Rect& clip);
    void setBatch(SDL_Texture* tex, bool clipped, const SDL_Rect& clip);
    void flush();

    SDL_Renderer* m_renderer;
    TextureStore m_textures;
    TextCache m_texts;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    SDL_Texture* m_batchTexture = nullptr;
    bool m_batchClipped = false;
    SDL_Rect m_batchClip{0, 0, 0, 0};
};

}  // namespace tvo::desktop
