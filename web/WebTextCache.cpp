/*
 * Finds a text run or, on a miss, renders and uploads it. m_entries and m_order hold the same
 * keys, and each slot keeps its iterator into the list, so the two must change together. A
 * returned pointer lasts until its entry is evicted or cleared.
 */
#include "web/WebTextCache.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/Log.h"
#include "web/WebTextureStore.h"

namespace tvo::web {

WebTextCache::~WebTextCache() { clear(); }

void WebTextCache::clear() {
    for (auto& [key, slot] : m_entries)
        if (slot.entry.texture) glDeleteTextures(1, &slot.entry.texture);
    m_entries.clear();
    m_order.clear();
}

const WebTextCache::Entry* WebTextCache::get(const std::string& fontPath, int pixelSize, const std::string& text,
                                             int wrapWidth, int align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    Key key{fontPath, pixelSize, text, wrapWidth, align};
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // Relinks the node to the front without invalidating the slot's stored iterator.
        m_order.splice(m_order.begin(), m_order, it->second.order);
        return it->second.entry.texture ? &it->second.entry : nullptr;
    }
    Entry entry;
    TextRaster::Bitmap bitmap;
    std::string error;
    if (m_raster.render(fontPath, pixelSize, text, wrapWidth, align, bitmap, error)) {
        std::vector<uint8_t> rgba(bitmap.alpha.size() * 4, 255);
        // Coverage 128 becomes the pixel 255, 255, 255, 128.
        for (size_t i = 0; i < bitmap.alpha.size(); ++i) rgba[i * 4 + 3] = bitmap.alpha[i];
        entry.texture = WebTextureStore::upload(rgba.data(), bitmap.width, bitmap.height);
        entry.width = bitmap.width;
        entry.height = bitmap.height;
    } else {
        log("WEB: cannot set text in '%s': %s", fontPath.c_str(), error.c_str());
    }
    // Room is made before the insert: at a limit of 256 with 256 held, the oldest goes and the
    // count stays 256.
    while (m_entries.size() >= m_maxEntries && !m_order.empty()) {
        auto old = m_entries.find(m_order.back());
        if (old->second.entry.texture) glDeleteTextures(1, &old->second.entry.texture);
        m_entries.erase(old);
        m_order.pop_back();
    }
    // Failed runs are stored too, with texture 0, so they are not rendered and logged again at
    // each draw.
    m_order.push_front(key);
    Slot& slot = m_entries[key];
    slot.entry = entry;
    slot.order = m_order.begin();
    return entry.texture ? &slot.entry : nullptr;
}

}  // namespace tvo::web
