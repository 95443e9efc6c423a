#include "desktop/DrawListRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"

namespace tvo::desktop {

namespace {

constexpr float kEps = 0.01f;
// Longest triangle edge, in window pixels, handed to SDL's triangle filler: its software
// rasteriser loses precision on big triangles (a window-sized picture comes out torn along its
// diagonal), so turned pictures are cut into cells of at most this size.
constexpr float kMaxCell = 128.f;

bool isAxisAligned(const Vec2 px[4]) {
    return std::fabs(px[0].y - px[1].y) < kEps && std::fabs(px[2].y - px[3].y) < kEps &&
           std::fabs(px[1].x - px[2].x) < kEps && std::fabs(px[0].x - px[3].x) < kEps;
}

}  // namespace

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
    bool sameClip = clipped == m_batchClipped && (!clipped || (clip.x == m_batchClip.x && clip.y == m_batchClip.y &&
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
    if (m_batchTexture) {
        // Copies leave their tint and blend mode on the texture; triangles carry their own colours.
        SDL_SetTextureColorMod(m_batchTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(m_batchTexture, 255);
        SDL_SetTextureBlendMode(m_batchTexture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), int(m_vertices.size()), m_indices.data(),
                       int(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

void DrawListRenderer::drawQuad(SDL_Texture* tex, float tw, float th, float u0, float v0, float u1, float v1,
                                const Vec2 px[4], Color4B color, bool opaque) {
    if (isAxisAligned(px)) {
        // Upright pictures (nearly all of them) are plain copies; the quad's own orientation
        // says which way the source is mirrored.
        flush();
        SDL_FRect dst{std::min(px[0].x, px[1].x), std::min(px[0].y, px[3].y), std::fabs(px[1].x - px[0].x),
                      std::fabs(px[3].y - px[0].y)};
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(m_renderer, &dst);
            return;
        }
        bool mirrorX = (u1 < u0) != (px[1].x < px[0].x);
        bool mirrorY = (v1 < v0) != (px[3].y > px[0].y);
        SDL_Rect src{int(std::lround(std::min(u0, u1))), int(std::lround(std::min(v0, v1))),
                     int(std::lround(std::fabs(u1 - u0))), int(std::lround(std::fabs(v1 - v0)))};
        if (src.w <= 0 || src.h <= 0) return;
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        // An opaque picture at full opacity is a plain copy (much cheaper in software).
        SDL_SetTextureBlendMode(tex, opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyExF(m_renderer, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        return;
    }
    // Turned quads: triangles, cut into cells small enough for the software rasteriser.
    const SDL_Color c{color.r, color.g, color.b, color.a};
    float lenU = std::max(px[0].distance(px[1]), px[3].distance(px[2]));
    float lenV = std::max(px[0].distance(px[3]), px[1].distance(px[2]));
    int nu = std::clamp(int(std::ceil(lenU / kMaxCell)), 1, 32);
    int nv = std::clamp(int(std::ceil(lenV / kMaxCell)), 1, 32);
    Vec2 du = (px[1] - px[0]) / float(nu), dv = (px[3] - px[0]) / float(nv);
    // Corners are bottom-left, bottom-right, top-right, top-left; v0 is the image's top row.
    float su = (u1 - u0) / float(nu), sv = (v0 - v1) / float(nv);
    int base = int(m_vertices.size());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            SDL_Vertex v;
            Vec2 p = px[0] + du * float(i) + dv * float(j);
            v.position = SDL_FPoint{p.x, p.y};
            v.color = c;
            v.tex_coord = tex ? SDL_FPoint{(u0 + su * float(i)) / tw, (v1 + sv * float(j)) / th} : SDL_FPoint{0, 0};
            m_vertices.push_back(v);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            int a = base + j * (nu + 1) + i, b = a + 1, d = a + (nu + 1), e = d + 1;
            for (int k : {a, b, e, a, e, d}) m_indices.push_back(k);
        }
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
    const TextCache::Entry* e = m_texts.get(q.fontPath, pixelSize, q.text, 0, q.hAlign);
    // Wrap only a box that is narrower than the text would need and tall enough for a second
    // line: labels with dimensions. A one-line box is the engine's own measure of the text, which
    // the rasteriser's hinting at window size can exceed by a few pixels ("100%" on the fuel
    // gauge); breaking such a text would put half of it below its box.
    const bool roomForTwoLines = boxH * scale >= 1.8f * float(e ? e->height : 0);
    if (e && roomForTwoLines && e->width > int(std::ceil(boxW * scale)) + 1)
        e = m_texts.get(q.fontPath, pixelSize, q.text, int(std::floor(boxW * scale)), q.hAlign);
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
    drawQuad(e->texture, float(e->width), float(e->height), 0, 0, float(e->width), float(e->height), px, q.color);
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
                drawQuad(nullptr, 1, 1, 0, 0, 0, 0, px, q.color);
                break;
            case DrawQuad::Kind::Textured: {
                if (!q.texture) break;
                const TextureStore::Entry* e = m_textures.get(*q.texture);
                if (!e) break;
                setBatch(e->texture, q.clipped, clip);
                drawQuad(e->texture, float(e->width), float(e->height), q.u0, q.v0, q.u1, q.v1, px, q.color, e->opaque);
                break;
            }
            case DrawQuad::Kind::Text: addText(q, fit, clip); break;
        }
    }
    flush();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_batchClipped = false;
}

void DrawListRenderer::endFrame() { m_textures.endFrame(); }

}  // namespace tvo::desktop
