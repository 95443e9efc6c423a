// Text runs set by TextRaster and uploaded as WebGL textures, cached per font file, pixel size,
// text, wrap width and alignment (as the desktop's TextCache). The text is white with its coverage
// as alpha and is tinted when drawn, so one entry serves every colour and opacity. The entries
// are bounded, least recently used first out, so a label that changes every frame (a running
// clock) cannot grow the cache.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <tuple>

#include "web/TextRaster.h"

namespace tvo::web {

class WebTextCache {
public:
    struct Entry {
        unsigned texture = 0;       // GL name; 0 when the text could not be set
        int width = 0, height = 0;  // pixels
    };

    explicit WebTextCache(size_t maxEntries = 256) : m_maxEntries(maxEntries) {}
    ~WebTextCache();
    WebTextCache(const WebTextCache&) = delete;
    WebTextCache& operator=(const WebTextCache&) = delete;

    // nullptr when the font does not open or the text is empty.
    const Entry* get(const std::string& fontPath, int pixelSize, const std::string& text, int wrapWidth, int align);
    void clear();
    size_t size() const { return m_entries.size(); }

private:
    using Key = std::tuple<std::string, int, std::string, int, int>;
    struct Slot {
        Entry entry;
        std::list<Key>::iterator order;
    };

    size_t m_maxEntries;
    TextRaster m_raster;
    std::map<Key, Slot> m_entries;
    std::list<Key> m_order;  // most recently used first
};

}  // namespace tvo::web
