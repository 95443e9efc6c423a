/*
 * Keeps a GL texture for each engine texture id, stamped with the frame of its last use. get()
 * uploads on a miss and renews the stamp; endFrame() advances the frame counter and deletes
 * entries whose stamp is too old. upload() stands apart from the map: WebTextCache calls it too
 * and deletes those textures itself.
 */
#include "web/WebTextureStore.h"

#include <GLES2/gl2.h>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace tvo::web {

namespace {
// One limit serves both sides: get() compares the height with this maximum width as well.
constexpr int kMaxSide = Image::Limits{}.maxWidth;
}  // namespace

WebTextureStore::~WebTextureStore() { clear(); }

void WebTextureStore::clear() {
    for (auto& [id, e] : m_entries)
        if (e.texture) glDeleteTextures(1, &e.texture);
    m_entries.clear();
}

// The caller owns the returned name. The new texture is left bound to GL_TEXTURE_2D and the unpack
// alignment stays at 1.
unsigned WebTextureStore::upload(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows of any width (text bitmaps are not multiples of four).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamped edges: pictures of any size are allowed in WebGL 1 only without repeat or mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

// The pointer survives later inserts, since an unordered_map does not move its elements on a
// rehash, but not the removal of its entry.
const WebTextureStore::Entry* WebTextureStore::get(const Texture2D& texture) {
    if (texture.isEmpty()) return nullptr;
    auto it = m_entries.find(texture.getId());
    if (it == m_entries.end()) {
        Entry e;
        if (texture.getPixelsWide() > kMaxSide || texture.getPixelsHigh() > kMaxSide) {
            log("WEB: texture '%s' is %dx%d, over the %d limit; not drawn", texture.getPath().c_str(),
                texture.getPixelsWide(), texture.getPixelsHigh(), kMaxSide);
        } else if (const Image* image = texture.getImage()) {
            e.texture = upload(image->getData().data(), image->getWidth(), image->getHeight());
            e.width = image->getWidth();
            e.height = image->getHeight();
            if (!e.texture) log("WEB: cannot make a texture for '%s'", texture.getPath().c_str());
        }
        // Failures are stored as well, so they are logged once and not at each draw, until
        // endFrame() drops the entry.
        it = m_entries.emplace(texture.getId(), e).first;
    }
    it->second.lastUsed = m_frame;
    return it->second.texture ? &it->second : nullptr;
}

void WebTextureStore::endFrame() {
    ++m_frame;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // With m_keepFrames at 120, an entry last used in frame 10 survives frame 130 and goes
        // when the counter reaches 131. A stamp is never ahead of m_frame, so the unsigned
        // difference cannot wrap.
        if (m_frame - it->second.lastUsed > m_keepFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tvo::web
