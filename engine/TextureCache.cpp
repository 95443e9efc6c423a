/*
 * Hands out shared textures and keeps one reference to each in m_textures, under a full path for
 * files or the caller's key for pixels. File requests resolve the name, look in the map and only
 * then read the size, which may come from m_packSizes. The returned pointers carry no extra
 * reference, so a user that keeps one must retain it to outlast the removal methods.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo {

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

Texture2D* TextureCache::emptyTexture() {
    // Kept outside m_textures, so the removal methods never drop it.
    if (!m_empty) m_empty = new Texture2D();  // a new texture has no pixels
    return m_empty;
}

Texture2D* TextureCache::addImage(const std::string& fileNameOrPath) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fileNameOrPath);
    if (full.empty()) {
        // Not a file; a texture added from pixels under this key still counts.
        auto keyed = m_textures.find(fileNameOrPath);
        return keyed != m_textures.end() ? keyed->second : emptyTexture();  // missing: logged by FileUtils
    }
    auto found = m_textures.find(full);
    if (found != m_textures.end()) return found->second;
    int w = 0, h = 0;
    if (!readSize(full, w, h)) {
        log("TEXTURE: '%s' is not a PNG or JPEG picture", full.c_str());
        return emptyTexture();
    }
    // The reference from new becomes the cache's own once the texture is in the map.
    auto* texture = new Texture2D();
    if (!texture->initWithFile(full, w, h)) {
        delete texture;
        return emptyTexture();
    }
    m_textures[full] = texture;
    return texture;
}

bool TextureCache::readSize(const std::string& fullPath, int& width, int& height) {
    auto known = m_packSizes.find(fullPath);
    if (known != m_packSizes.end()) {
        width = known->second.first;
        height = known->second.second;
        return true;
    }
    if (!Image::readImageSize(fullPath, width, height)) return false;
    const std::string& root = FileUtils::getInstance()->getResourceRoot();
    // An empty root is excluded because a comparison of zero characters would match every path.
    if (!root.empty() && fullPath.compare(0, root.size(), root) == 0) m_packSizes[fullPath] = {width, height};
    return true;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto* texture = new Texture2D();
    // The new texture is built before the old entry is touched, so a failure leaves the texture
    // already under this key in place.
    if (!texture->initWithImage(image)) {
        delete texture;
        log("TEXTURE: no pixels for '%s'", key.c_str());
        return emptyTexture();
    }
    auto old = m_textures.find(key);
    if (old != m_textures.end()) {
        // Only the cache's reference goes: a sprite that retained the old texture goes on showing
        // it.
        old->second->release();
        m_textures.erase(old);
    }
    m_textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    // The key is tried as given first, which finds textures made from pixels and full paths; then
    // as a name to resolve. Unlike addImage, this never creates a texture.
    if (it != m_textures.end()) return it->second;
    std::string full = FileUtils::getInstance()->lookupFullPath(key);
    if (full.empty()) return nullptr;
    it = m_textures.find(full);
    return it != m_textures.end() ? it->second : nullptr;
}

void TextureCache::removeAllTextures() {
    for (auto& [key, texture] : m_textures) texture->release();
    m_textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else has retained the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeUnusedTextures(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        // Keys are matched exactly as stored, without resolving names: a file's texture is found
        // here by its full path, not by its bare name.
        auto it = m_textures.find(key);
        if (it == m_textures.end() || it->second->getReferenceCount() != 1) continue;
        it->second->release();
        m_textures.erase(it);
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // The file may be about to change (a download written again): its size is read anew.
    m_packSizes.erase(key);
    // Sizes are stored under full paths, so the resolved form of a bare name has to be erased as
    // well. This happens even when no texture is cached, since a size outlives its texture.
    m_packSizes.erase(FileUtils::getInstance()->lookupFullPath(key));
    Texture2D* texture = textureForKey(key);
    if (texture) removeTexture(texture);
}

}  // namespace tvo
