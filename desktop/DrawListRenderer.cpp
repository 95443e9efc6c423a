#include "desktop/DrawListRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"

namespace tvo::desktop {

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer)
    : m_renderer(renderer), m_textures(renderer), m_texts(renderer) {}

SDL_Rect DrawListRenderer::clipToPixels(const Rect& clip, const ExactFit& fit) {
    Vec2 topLeft = fit.designToWindow({clip.getMinX(), clip.getMaxY()});
    Vec2 bottomRight = fit.designToWindow({clip.getMaxX(), clip.getMinY()});
    int x0 = int(std::lround(topLeft.x)), y0 = int(std::lround(topLeft.y));
    int x1 = int(std::lround(bottomRight.x)), y1 = int(std::lround(bottomRight.y));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void DrawListRenderer::setBatch(SDL_Texture* tex, bool clipped, const SDL_Rect& clip) {
    bool sameClip = clipped == m_batchClipped &&
                    (!clipped || (clip.x == m_batchClip.x && clip.y == m_batchClip.y &&
                                  clip.w == m_batchClip.w && clip.h == m_batchClip.h));
    if (tex == m_batchTexture && sameClip) return;
    flush();
    m_batchTexture = tex;
    if (!sameClip) {
        m_batchClipped = clipped;
        m_batchClip = clip;
        SDL_RenderSetClipRect(m_renderer, clipped ? &m_batchClip : nullptr);
    }
}

void DrawListRenderer::flush() {
    if (m_indices.empty()) return;
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), int(m_vertices.size()), m_indices.data(),
                       int(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

void DrawListRenderer::addQuad(const DrawQuad& q, SDL_Texture* tex, const Vec2 px[4], float tw, float th) {
    const SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
    // Corners are bottom-left, bottom-right, top-right, top-left; v0 is the top row of the image.
    float us[4] = {q.u0, q.u1, q.u1, q.u0};
    float vs[4] = {q.v1, q.v1, q.v0, q.v0};
    int base = int(m_vertices.size());
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex v;
        v.position = SDL_FPoint{px[i].x, px[i].y};
        v.color = c;
        v.tex_coord = tex ? SDL_FPoint{us[i] / tw, vs[i] / th} : SDL_FPoint{0, 0};
        m_vertices.push_back(v);
    }
    // SDL's software renderer turns two triangles that form an axis-aligned rectangle into a
    // plain (possibly flipped) copy, which cannot express a picture turned by a quarter: such
    // quads are split along the other diagonal, which that shortcut does not take.
    bool quarterTurned = tex && std::fabs(px[1].x - px[0].x) < 0.01f && std::fabs(px[3].y - px[0].y) < 0.01f;
    static constexpr int kUsual[6] = {0, 1, 2, 0, 2, 3}, kOther[6] = {0, 1, 3, 1, 2, 3};
    for (int i : quarterTurned ? kOther : kUsual) m_indices.push_back(base + i);
}

void DrawListRenderer::addText(const DrawQuad& q, const ExactFit& fit, const SDL_Rect& clip) {
    // The quad is the label's box; the text is set at the window's vertical pixel density and laid
    // into the box along its own axes (so a rotated or scaled label keeps its text).
    Vec2 ux = q.corners[1] - q.corners[0];
    Vec2 uy = q.corners[3] - q.corners[0];
    float boxW = ux.length(), boxH = uy.length();
    if (boxW <= 0 || boxH <= 0) return;
    float scale = fit.scaleY();
    int pixelSize = int(std::lround(q.fontSize * scale));
    // Wrap only a box that is narrower than the text would need: labels with dimensions.
    int wrap = 0;
    const TextCache::Entry* e = m_texts.get(q.fontPath, pixelSize, q.text, 0, q.hAlign);
    if (e && e->width > int(std::ceil(boxW * scale)) + 1) {
        wrap = int(std::floor(boxW * scale));
        e = m_texts.get(q.fontPath, pixelSize, q.text, wrap, q.hAlign);
    }
    if (!e) return;
    float textW = e->width / scale, textH = e->height / scale;
    float x = q.hAlign == 1 ? (boxW - textW) * 0.5f : q.hAlign == 2 ? boxW - textW : 0.f;
    float y = boxH - textH;  // top of the box
    Vec2 ex = ux / boxW, ey = uy / boxH;
    Vec2 origin = q.corners[0] + ex * x + ey * y;
    Vec2 design[4] = {origin, origin + ex * textW, origin + ex * textW + ey * textH, origin + ey * textH};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = fit.designToWindow(design[i]);
    setBatch(e->texture, q.clipped, clip);
    DrawQuad t = q;
    t.u0 = 0;
    t.v0 = 0;
    t.u1 = float(e->width);
    t.v1 = float(e->height);
    addQuad(t, e->texture, px, float(e->width), float(e->height));
}

void DrawListRenderer::render(const DrawList& list, const ExactFit& fit) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_batchTexture = nullptr;
    m_batchClipped = false;
    for (const DrawQuad& q : list.quads()) {
        if (q.color.a == 0) continue;
        SDL_Rect clip{0, 0, 0, 0};
        if (q.clipped) {
            clip = clipToPixels(q.clip, fit);
            if (clip.w == 0 || clip.h == 0) continue;
        }
        Vec2 px[4];
        for (int i = 0; i < 4; ++i) px[i] = fit.designToWindow(q.corners[i]);
        switch (q.kind) {
            case DrawQuad::Kind::Solid:
                setBatch(nullptr, q.clipped, clip);
                addQuad(q, nullptr, px, 1, 1);
                break;
            case DrawQuad::Kind::Textured: {
                if (!q.texture) break;
                const TextureStore::Entry* e = m_textures.get(*q.texture);
                if (!e) break;
                setBatch(e->texture, q.clipped, clip);
                addQuad(q, e->texture, px, float(e->width), float(e->height));
                break;
            }
            case DrawQuad::Kind::Text:
                addText(q, fit, clip);
                break;
        }
    }
    flush();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_batchClipped = false;
}

void DrawListRenderer::endFrame() { m_textures.endFrame(); }

}  // namespace tvo::desktop
