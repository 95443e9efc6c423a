// Rasterised TTF text runs, cached per font file, pixel size and text.
//
// Text is rendered white and tinted when drawn, so one entry serves every colour and opacity.
// Both the text entries and the open fonts are bounded (least recently used goes first), so a
// label that changes every frame (a running clock) cannot grow the cache.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace tvo::desktop {

class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
    };

    explicit TextCache(SDL_Renderer* renderer, size_t maxEntries = 256, size_t maxFonts = 16);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text set in `fontPath` at `pixelSize`; lines break at "\n" and, when `wrapWidth` > 0, at
    // that many pixels. `align` 0 left, 1 centre, 2 right (for several lines). nullptr when the
    // font does not open or the text is empty.
    const Entry* get(const std::string& fontPath, int pixelSize, const std::string& text, int wrapWidth, int align);
    void clear();
    size_t size() const { return m_entries.size(); }
    size_t fontCount() const { return m_fonts.size(); }

private:
    using Key = std::tuple<std::string, int, std::string, int, int>;
    struct Slot {
        Entry entry;
        std::list<Key>::iterator order;
    };
    TTF_Font* font(const std::string& path, int pixelSize);

    SDL_Renderer* m_renderer;
    size_t m_maxEntries, m_maxFonts;
    std::map<Key, Slot> m_entries;
    std::list<Key> m_order;  // most recently used first
    using FontKey = std::pair<std::string, int>;
    std::map<FontKey, std::pair<TTF_Font*, std::list<FontKey>::iterator>> m_fonts;
    std::list<FontKey> m_fontOrder;
};

}  // namespace tvo::desktop
