// Draws the director's draw list with WebGL 1 into the letterboxed area of the canvas.
//
// Every quad is two triangles of one shader: a texture sampled at the quad's texture coordinates
// and multiplied by its tint and opacity (flat colours sample a white pixel), blended over what is
// drawn. Consecutive quads with the same texture and clip rectangle go out in one draw call;
// clipped quads are drawn under the scissor box. Labels are set by WebTextCache at the area's
// vertical pixel density and laid into their box as the desktop does, so a picture of a frame
// matches the desktop's one of the same moment.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DrawList.h"
#include "web/Letterbox.h"
#include "web/WebTextCache.h"
#include "web/WebTextureStore.h"

namespace tvo::web {

class WebGLRenderer {
public:
    WebGLRenderer() = default;
    ~WebGLRenderer();
    WebGLRenderer(const WebGLRenderer&) = delete;
    WebGLRenderer& operator=(const WebGLRenderer&) = delete;

    // Compiles the shader and makes the buffers in the current context; false with `error`.
    bool init(std::string& error);
    // Clears the whole surface to black and draws the quads in order into the fit's area.
    void render(const DrawList& list, const Letterbox& fit);
    // Once per drawn frame: ages the texture cache.
    void endFrame() { m_textures.endFrame(); }

    WebTextureStore& textures() { return m_textures; }
    WebTextCache& texts() { return m_texts; }
    size_t drawCallsLastFrame() const { return m_drawCalls; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Clip {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;  // GL scissor box (origin bottom-left)
        bool operator==(const Clip& o) const {
            return on == o.on && (!on || (x == o.x && y == o.y && w == o.w && h == o.h));
        }
    };

    static Clip clipFor(const DrawQuad& q, const Letterbox& fit);
    void setBatch(unsigned texture, const Clip& clip);
    // One quad in surface pixels (corners bottom-left, bottom-right, top-right, top-left) with its
    // texture coordinates (0..1) for the bottom-left and top-right corners.
    void addQuad(const Vec2 px[4], float uLeft, float vBottom, float uRight, float vTop, Color4B color);
    void addText(const DrawQuad& q, const Letterbox& fit, const Clip& clip);
    void flush();

    WebTextureStore m_textures;
    WebTextCache m_texts;
    unsigned m_program = 0, m_vertexBuffer = 0, m_indexBuffer = 0, m_white = 0;
    int m_surfaceUniform = -1;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;
    std::vector<Vertex> m_vertices;
    unsigned m_batchTexture = 0;
    Clip m_batchClip;
    size_t m_drawCalls = 0;
};

}  // namespace tvo::web
