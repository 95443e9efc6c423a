// WebGL textures for the engine's textures, uploaded from the engine's decoded pixels on first draw
// and kept while they are drawn (as the desktop's TextureStore): keyed by Texture2D::getId(), which
// is never reused; entries not drawn for `keepFrames` frames are deleted by endFrame().
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace tvo {
class Texture2D;
}

namespace tvo::web {

class WebTextureStore {
public:
    struct Entry {
        unsigned texture = 0;  // GL name; 0 when loading failed (not retried)
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    explicit WebTextureStore(uint64_t keepFrames = 120) : m_keepFrames(keepFrames) {}
    ~WebTextureStore();
    WebTextureStore(const WebTextureStore&) = delete;
    WebTextureStore& operator=(const WebTextureStore&) = delete;

    // The GL texture for `texture`, uploading it if needed; nullptr for an empty or undecodable one.
    const Entry* get(const Texture2D& texture);
    void endFrame();
    void clear();
    size_t size() const { return m_entries.size(); }

    // A GL texture holding RGBA8 pixels, rows top first (nearest filtering, clamped edges, as the
    // desktop's renderer samples); 0 on failure.
    static unsigned upload(const uint8_t* rgba, int width, int height);

private:
    uint64_t m_keepFrames;
    uint64_t m_frame = 0;
    std::unordered_map<uint32_t, Entry> m_entries;
};

}  // namespace tvo::web
