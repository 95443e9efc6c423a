// The texture cache: one Texture2D per resolved file, shared by every sprite that uses it.
//
// The size read from a picture of the resource pack (which nothing writes while the game runs) is
// remembered after its texture is dropped, so a scene that comes back opens none of its pictures
// again. Pictures elsewhere (downloads in the writable directory) are read each time.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Image.h"
#include "engine/Texture2D.h"

namespace tvo {

class TextureCache {
public:
    static TextureCache* getInstance();

    // Bare names resolve through FileUtils; the size is read from the file header. A missing or
    // unreadable file is logged once and gives the shared empty texture (never nullptr).
    Texture2D* addImage(const std::string& fileNameOrPath);
    // A texture made from decoded pixels, cached under `key` (replaces an older one of that key).
    Texture2D* addImage(Image* image, const std::string& key);
    // The cached texture for a key, a bare name or a full path; nullptr when not cached.
    Texture2D* textureForKey(const std::string& key) const;

    // Drops every texture; the remembered pack picture sizes stay (the pack has not changed).
    void removeAllTextures();
    // Forgets the remembered sizes too (a new resource pack, a new host).
    void forgetPictureSizes() { m_packSizes.clear(); }
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    // The same for these keys only (keys not cached are skipped).
    void removeUnusedTextures(const std::vector<std::string>& keys);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    size_t textureCount() const { return m_textures.size(); }
    // Every cached texture by key, for tools that look at what the cache holds.
    const std::map<std::string, Texture2D*>& entries() const { return m_textures; }

    // The texture handed out for missing files.
    Texture2D* emptyTexture();

private:
    TextureCache() = default;

    bool readSize(const std::string& fullPath, int& width, int& height);

    std::map<std::string, Texture2D*> m_textures;                      // key -> texture (one reference held)
    std::unordered_map<std::string, std::pair<int, int>> m_packSizes;  // pack picture -> its size
    Texture2D* m_empty = nullptr;
};

}  // namespace tvo
