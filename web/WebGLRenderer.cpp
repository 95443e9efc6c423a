/*
 * Turns a draw list into batched WebGL draw calls, with one shader and one vertex format for flat
 * colours, images and text. init() must succeed before render(), which resets the GL state, then
 * maps each quad's corners and clip to surface pixels. Each visible quad goes through setBatch()
 * and then addQuad(), which collects vertices in m_vertices. setBatch() calls flush() to send the
 * collected run whenever the texture or clip changes or the batch is full, so quads keep their
 * list order.
 */
#include "web/WebGLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"

namespace tvo::web {

namespace {

// Quads per draw call at most: their indices are 16-bit.
constexpr size_t kMaxQuads = 16384;

// Maps surface pixels with the origin at the top left to GL's -1..1 range with y up. On an 800x600
// surface (0,0) becomes (-1,1) and (800,600) becomes (1,-1).
const char* const kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform vec2 uSurface;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPosition.x / uSurface.x * 2.0 - 1.0, 1.0 - aPosition.y / uSurface.y * 2.0, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vTexCoord) * vColor;
}
)";

// Returns 0 and fills `error` on failure; on success the caller owns the shader.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        // One byte less than the zeroed buffer, so the text stays terminated.
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The GL context these objects were made in must still be current here.
WebGLRenderer::~WebGLRenderer() {
    m_textures.clear();
    m_texts.clear();
    if (m_white) glDeleteTextures(1, &m_white);
    if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    if (m_program) glDeleteProgram(m_program);
}

bool WebGLRenderer::init(std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    // Attribute locations take effect only at link time, so they are bound first. The numbers
    // match the attribute arrays enabled below and the pointers set in flush().
    glBindAttribLocation(m_program, 0, "aPosition");
    glBindAttribLocation(m_program, 1, "aTexCoord");
    glBindAttribLocation(m_program, 2, "aColor");
    glLinkProgram(m_program);
    // Attached shaders are only marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program does not link";
        return false;
    }
    glUseProgram(m_program);
    m_surfaceUniform = glGetUniformLocation(m_program, "uSurface");
    // Sampler unit 0 matches the GL_TEXTURE0 that render() makes active.
    glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);

    // Every batch is a run of quads: one index buffer for the most a batch holds.
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // Quad q owns vertices 4q to 4q+3, so quad 1 gives 4,5,6 and 4,6,7. The last quad, 16383,
        // ends at vertex 65535, the largest 16-bit index.
        const auto b = uint16_t(q * 4);
        for (uint16_t k :
             {uint16_t(b), uint16_t(b + 1), uint16_t(b + 2), uint16_t(b), uint16_t(b + 2), uint16_t(b + 3)})
            indices.push_back(k);
    }
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);

    // Sampling this pixel yields 1 in each channel, so a solid quad comes out in its own colour
    // through the same shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = WebTextureStore::upload(white, 1, 1);
    m_vertices.reserve(1024);
    return m_white != 0;
}

// Converts a design-space clip, whose y points up, to a scissor box in whole pixels. Edges are
// rounded rather than sizes, so clips that share an edge still meet.
WebGLRenderer::Clip WebGLRenderer::clipFor(const DrawQuad& q, const Letterbox& fit) {
    Clip c;
    if (!q.clipped) return c;
    const Vec2 topLeft = fit.designToSurface({q.clip.getMinX(), q.clip.getMaxY()});
    const Vec2 bottomRight = fit.designToSurface({q.clip.getMaxX(), q.clip.getMinY()});
    const int x0 = int(std::lround(topLeft.x)), y0 = int(std::lround(topLeft.y));
    const int x1 = int(std::lround(bottomRight.x)), y1 = int(std::lround(bottomRight.y));
    c.on = true;
    c.x = x0;
    c.w = std::max(0, x1 - x0);
    c.h = std::max(0, y1 - y0);
    // Pixel rows count from the top but GL's scissor from the bottom. With height 600 and rows 100
    // to 250, h is 150 and y is 600 - 100 - 150 = 350.
    c.y = int(fit.surfaceSize().height) - y0 - c.h;
    return c;
}

// Must run before the addQuad() it is meant for. The flush comes before any state changes, because
// the collected vertices belong to the old texture and scissor box.
void WebGLRenderer::setBatch(unsigned texture, const Clip& clip) {
    if (texture == m_batchTexture && clip == m_batchClip && m_vertices.size() / 4 < kMaxQuads) return;
    flush();
    m_batchTexture = texture;
    if (!(clip == m_batchClip)) {
        m_batchClip = clip;
        if (clip.on) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(clip.x, clip.y, clip.w, clip.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
}

// Draws the collected quads with the current batch state; relies on render() having bound both
// buffers.
void WebGLRenderer::flush() {
    if (m_vertices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // Normalized, so colour bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    // Four vertices make six indices: 8 vertices draw 12.
    glDrawElements(GL_TRIANGLES, GLsizei(m_vertices.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++m_drawCalls;
    m_vertices.clear();
}

void WebGLRenderer::addQuad(const Vec2 px[4], float uLeft, float vBottom, float uRight, float vTop, Color4B c) {
    const float u[4] = {uLeft, uRight, uRight, uLeft};
    const float v[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) m_vertices.push_back(Vertex{px[i].x, px[i].y, u[i], v[i], c.r, c.g, c.b, c.a});
}

void WebGLRenderer::addText(const DrawQuad& q, const Letterbox& fit, const Clip& clip) {
    // As on the desktop: the text is set at the area's vertical pixel density and laid into the
    // label's box along the box's own axes.
    const Vec2 ux = q.corners[1] - q.corners[0];
    const Vec2 uy = q.corners[3] - q.corners[0];
    const float boxW = ux.length(), boxH = uy.length();
    // Also guards the divisions by boxW and boxH below.
    if (boxW <= 0 || boxH <= 0) return;
    const float scale = fit.scaleY();
    const int pixelSize = int(std::lround(q.fontSize * scale));
    const WebTextCache::Entry* e = m_texts.get(q.fontPath, pixelSize, q.text, 0, q.hAlign);
    // Only a box narrower than the text and tall enough for a second line wraps (see the desktop).
    const bool roomForTwoLines = boxH * scale >= 1.8f * float(e ? e->height : 0);
    // Measured unwrapped first, then set again at the box width if needed. For a box 200 pixels
    // wide, text of 201 stays on one line and 202 wraps at 200; a 20-pixel line needs a box 36
    // high.
    if (e && roomForTwoLines && e->width > int(std::ceil(boxW * scale)) + 1)
        e = m_texts.get(q.fontPath, pixelSize, q.text, int(std::floor(boxW * scale)), q.hAlign);
    if (!e) return;
    // Back from pixels to design units, in which the box is measured.
    const float textW = float(e->width) / scale, textH = float(e->height) / scale;
    // For a box 100 wide and text 60 wide, x is 20 centred, 40 right-aligned and 0 otherwise.
    const float x = q.hAlign == 1 ? (boxW - textW) * 0.5f : q.hAlign == 2 ? boxW - textW : 0.f;
    // Aligns the text's top with the box's top; taller text gives a negative y and runs out below.
    const float y = boxH - textH;
    // Unit vectors along the box's edges, so the text turns with a rotated label but is not
    // stretched to fill it.
    const Vec2 ex = ux / boxW, ey = uy / boxH;
    const Vec2 origin = q.corners[0] + ex * x + ey * y;
    const Vec2 design[4] = {origin, origin + ex * textW, origin + ex * textW + ey * textH, origin + ey * textH};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = fit.designToSurface(design[i]);
    setBatch(e->texture, clip);
    addQuad(px, 0, 1, 1, 0, q.color);
}

void WebGLRenderer::render(const DrawList& list, const Letterbox& fit) {
    m_drawCalls = 0;
    m_surfaceWidth = int(fit.surfaceSize().width);
    m_surfaceHeight = int(fit.surfaceSize().height);
    glViewport(0, 0, m_surfaceWidth, m_surfaceHeight);
    // glClear() obeys the scissor test, so it has to be off for the whole surface to be cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(m_program);
    glUniform2f(m_surfaceUniform, float(m_surfaceWidth), float(m_surfaceHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glEnable(GL_BLEND);
    // Straight alpha, as the desktop blends; the canvas keeps an opaque alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Matches the GL state just set: setBatch() touches the scissor only when the clip differs
    // from m_batchClip, so this must start as "off".
    m_batchTexture = 0;
    m_batchClip = Clip{};

    for (const DrawQuad& q : list.quads()) {
        if (q.color.a == 0) continue;
        const Clip clip = clipFor(q, fit);
        // An empty clip hides the quad, so it is dropped before it can break up a batch.
        if (clip.on && (clip.w == 0 || clip.h == 0)) continue;
        Vec2 px[4];
        for (int i = 0; i < 4; ++i) px[i] = fit.designToSurface(q.corners[i]);
        switch (q.kind) {
            case DrawQuad::Kind::Solid:
                setBatch(m_white, clip);
                addQuad(px, 0, 0, 1, 1, q.color);
                break;
            case DrawQuad::Kind::Textured: {
                if (!q.texture) break;
                const WebTextureStore::Entry* e = m_textures.get(*q.texture);
                if (!e) break;
                const float tw = float(e->width), th = float(e->height);
                // v0 is the image's top row (the quad's top edge), v1 its bottom one.
                setBatch(e->texture, clip);
                // Texel coordinates become fractions of the texture: 16 to 32 in one 64 wide gives
                // 0.25 to 0.5.
                addQuad(px, q.u0 / tw, q.v1 / th, q.u1 / tw, q.v0 / th, q.color);
                break;
            }
            case DrawQuad::Kind::Text: addText(q, fit, clip); break;
        }
    }
    // The last run has no later quad to push it out.
    flush();
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace tvo::web
