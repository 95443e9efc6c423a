/*
 * Creates SDL textures for engine textures on request and destroys them by age. A request stamps
 * its entry with the current frame number, loading it first if it is new; the end of each frame
 * advances that number and sweeps out entries whose stamp is too old. The sweep therefore belongs
 * after the frame's drawing.
 */
#include "desktop/TextureStore.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace tvo::desktop {

namespace {
// The same bounds the engine puts on every decode.
constexpr int kMaxSide = Image::Limits{}.maxWidth;
}  // namespace

TextureStore::~TextureStore() { clear(); }

void TextureStore::clear() {
    for (auto& [id, e] : m_entries)
        if (e.texture) SDL_DestroyTexture(e.texture);
    m_entries.clear();
}

const TextureStore::Entry* TextureStore::get(const Texture2D& texture) {
    if (texture.isEmpty()) return nullptr;
    auto it = m_entries.find(texture.getId());
    if (it == m_entries.end()) {
        Entry e;
        e.texture = load(texture, e);
        // A failed load is stored as well, with a null texture. Each request renews its stamp, so
        // loading is tried again only once the entry has aged out or been cleared.
        it = m_entries.emplace(texture.getId(), e).first;
    }
    it->second.lastUsed = m_frame;
    return it->second.texture ? &it->second : nullptr;
}

// Tries the file first, then the engine's decoded pixels. Fills the size and opacity in entry only
// on the way to a texture; a null result means failure.
SDL_Texture* TextureStore::load(const Texture2D& texture, Entry& entry) {
    // The header size is known without decoding: refuse oversized pictures before SDL_image
    // allocates for them.
    if (texture.getPixelsWide() > kMaxSide || texture.getPixelsHigh() > kMaxSide) {
        log("DESKTOP: texture '%s' is %dx%d, over the %d limit; not drawn", texture.getPath().c_str(),
            texture.getPixelsWide(), texture.getPixelsHigh(), kMaxSide);
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (!texture.getPath().empty()) {
        surface = IMG_Load(texture.getPath().c_str());
        if (!surface) log("DESKTOP: cannot load '%s': %s", texture.getPath().c_str(), IMG_GetError());
    }
    SDL_Texture* result = nullptr;
    if (surface) {
        result = SDL_CreateTextureFromSurface(m_renderer, surface);
        // Palette pictures can carry transparency without an alpha format, so they do not count as
        // opaque. This must be read before the surface is freed.
        entry.opaque = !SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette;
        SDL_FreeSurface(surface);
    } else if (const Image* image = texture.getImage()) {
        // Textures made from pixels (or files SDL_image refused): upload the engine's RGBA8.
        result = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image->getWidth(),
                                   image->getHeight());
        // The last argument is the bytes per row, 4 for each pixel: a picture 100 wide has rows of
        // 400.
        if (result) SDL_UpdateTexture(result, nullptr, image->getData().data(), image->getWidth() * 4);
    }
    if (!result) {
        // The surface is already freed; only whether it was non-null matters here. A file that
        // failed to load has been logged above.
        if (surface || texture.getPath().empty())
            log("DESKTOP: cannot make a texture for '%s': %s", texture.getPath().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(result, SDL_BLENDMODE_BLEND);
    SDL_QueryTexture(result, nullptr, nullptr, &entry.width, &entry.height);
    return result;
}

void TextureStore::endFrame() {
    ++m_frame;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // With 120 frames kept, an entry last used in frame 0 survives while the counter is at 120
        // and goes at 121. A stamp never exceeds the counter, so the unsigned subtraction cannot
        // wrap.
        if (m_frame - it->second.lastUsed > m_keepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tvo::desktop
