/*
 * Ties a rectangle in points to a texture it retains, so the texture lives at least as long as the
 * frame.
 */
#include "engine/SpriteFrame.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace tvo {

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rectInPoints) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), rectInPoints);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPoints) {
    return createAutoreleased<SpriteFrame>(texture, rectInPoints);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rectInPoints) {
    // Nothing is stored without a texture, so the destructor then has nothing to release.
    if (!texture) return false;
    texture->retain();
    m_texture = texture;
    m_rect = rectInPoints;
    m_originalSize = rectInPoints.size;
    return true;
}

Rect SpriteFrame::getRectInPixels() const {
    float s = Director::getInstance()->getContentScaleFactor();
    // At scale 2, origin (10, 5) and size 20 x 8 become (20, 10) and 40 x 16.
    return Rect(m_rect.origin.x * s, m_rect.origin.y * s, m_rect.size.width * s, m_rect.size.height * s);
}

}  // namespace tvo
