/*
 * Puts the shared resource singletons back to an empty state in a fixed order: network transfers
 * first, then settings, sprite frames, textures with their remembered picture sizes, and bitmap
 * fonts.
 */
#include "engine/ResourceServices.h"

#include "engine/BMFont.h"
#include "engine/HttpClient.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace tvo {

void resetResourceServices() {
    HttpClient::getInstance()->cancelAll();
    HttpClient::getInstance()->clearRequestLog();
    UserDefault::getInstance()->reset();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->forgetPictureSizes();
    BMFontCache::getInstance()->removeAll();
}

}  // namespace tvo
