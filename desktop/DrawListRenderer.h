// Draws the director's draw list with SDL2's renderer.
//
// Every quad becomes two triangles through SDL_RenderGeometry (so scale, rotation, flips and
// fades all come from the corners, texture coordinates and vertex colours the engine computed).
// Consecutive quads with the same texture and clip rectangle go out in one call.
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
    void addQuad(const DrawQuad& q, SDL_Texture* tex, const Vec2 pixelCorners[4], float tw, float th);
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
