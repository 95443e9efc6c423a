/*
 * Turns strings into SDL textures and keeps both the textures and the open fonts for reuse. A
 * lookup that misses borrows a font from the font cache, renders the text, evicts old entries and
 * stores the result. Each cache pairs a map with a usage list, and every map value holds the
 * iterator of its own list node, so the two must always change together.
 */
#include "desktop/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace tvo::desktop {

TextCache::TextCache(SDL_Renderer* renderer, size_t maxEntries, size_t maxFonts)
    : m_renderer(renderer), m_maxEntries(maxEntries), m_maxFonts(maxFonts) {
    if (!TTF_WasInit()) TTF_Init();
}

TextCache::~TextCache() { clear(); }

// Texts that failed to render and fonts that failed to open are stored as null, hence the checks.
// Map and list are emptied together, since the map holds iterators into the list.
void TextCache::clear() {
    for (auto& [key, slot] : m_entries)
        if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
    m_entries.clear();
    m_order.clear();
    for (auto& [key, f] : m_fonts)
        if (f.first) TTF_CloseFont(f.first);
    m_fonts.clear();
    m_fontOrder.clear();
}

TTF_Font* TextCache::font(const std::string& path, int pixelSize) {
    FontKey key{path, pixelSize};
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        // splice relinks the node without invalidating its iterator, so the one stored in the map
        // stays correct.
        m_fontOrder.splice(m_fontOrder.begin(), m_fontOrder, it->second.second);
        return it->second.first;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) log("DESKTOP: cannot open font '%s': %s", path.c_str(), TTF_GetError());
    // Evicts before inserting, so the new font is never the one closed. Textures already rendered
    // with a closed font do not depend on it and stay cached.
    while (m_fonts.size() >= m_maxFonts && !m_fontOrder.empty()) {
        auto old = m_fonts.find(m_fontOrder.back());
        if (old->second.first) TTF_CloseFont(old->second.first);
        m_fonts.erase(old);
        m_fontOrder.pop_back();
    }
    m_fontOrder.push_front(key);
    // A font that failed to open is stored as null too, so it is neither retried nor logged again
    // until evicted.
    m_fonts.emplace(key, std::make_pair(f, m_fontOrder.begin()));
    return f;
}

const TextCache::Entry* TextCache::get(const std::string& fontPath, int pixelSize, const std::string& text,
                                       int wrapWidth, int align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    Key key{fontPath, pixelSize, text, wrapWidth, align};
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        m_order.splice(m_order.begin(), m_order, it->second.order);
        // A null texture here is a remembered failure; the text is not rendered again.
        return it->second.entry.texture ? &it->second.entry : nullptr;
    }
    Entry entry;
    if (TTF_Font* f = font(fontPath, pixelSize)) {
        const SDL_Color white{255, 255, 255, 255};
        // Alignment is state of the font, which texts of differing alignment share, so it is set
        // before each rendering.
        TTF_SetFontWrappedAlign(f, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                   : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, wrapWidth > 0 ? wrapWidth : 0);
        if (s) {
            entry.texture = SDL_CreateTextureFromSurface(m_renderer, s);
            entry.width = s->w;
            entry.height = s->h;
            SDL_FreeSurface(s);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        } else {
            log("DESKTOP: cannot render text in '%s': %s", fontPath.c_str(), TTF_GetError());
        }
    }
    // With a limit of 256 and 256 stored, one entry goes and the new one makes 256 again. Eviction
    // destroys the texture, so a pointer returned earlier for that entry is then invalid.
    while (m_entries.size() >= m_maxEntries && !m_order.empty()) {
        auto old = m_entries.find(m_order.back());
        if (old->second.entry.texture) SDL_DestroyTexture(old->second.entry.texture);
        m_entries.erase(old);
        m_order.pop_back();
    }
    m_order.push_front(key);
    auto& slot = m_entries[key];
    slot.entry = entry;
    slot.order = m_order.begin();
    return entry.texture ? &slot.entry : nullptr;
}

}  // namespace tvo::desktop
