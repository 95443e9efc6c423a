// SDL textures for the engine's textures, loaded on first draw and kept while they are drawn.
//
// Keyed by Texture2D::getId(): ids are never reused, so a texture the engine has dropped (the
// loading scene empties the cache) is simply never asked for again; entries not drawn for a while
// are destroyed by endFrame().
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace tvo {
class Texture2D;
}

namespace tvo::desktop {

class TextureStore {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // nullptr when loading failed (not retried)
        int width = 0, height = 0;
        bool opaque = false;  // the picture has no alpha channel: copies need no blending
        uint64_t lastUsed = 0;
    };

    explicit TextureStore(SDL_Renderer* renderer, uint64_t keepFrames = 120)
        : m_renderer(renderer), m_keepFrames(keepFrames) {}
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // The SDL texture for `texture`, loading it if needed; nullptr for an empty or unloadable one.
    const Entry* get(const Texture2D& texture);
    // Ages the entries; destroys those not drawn for `keepFrames` frames.
    void endFrame();
    void clear();
    size_t size() const { return m_entries.size(); }

private:
    SDL_Texture* load(const Texture2D& texture, Entry& entry);

    SDL_Renderer* m_renderer;
    uint64_t m_keepFrames;
    uint64_t m_frame = 0;
    std::unordered_map<uint32_t, Entry> m_entries;
};

}  // namespace tvo::desktop
