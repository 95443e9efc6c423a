/*
 * Holds a retained texture, the rectangle of it to show and, when one was set, a retained sprite
 * frame, and turns them into one textured quad per draw. The create functions lead into the init
 * functions, which end in showTexture or setDisplayFrame. Both of these finish in setTextureRect,
 * so the shown rectangle and the content size change together. Drawing reads the texture and the
 * rectangle but not the frame, so a new frame has to be copied into those fields to appear.
 */
#include "engine/Sprite.h"

#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace tvo {

Sprite::Sprite() { m_anchor = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) log("SPRITE: no sprite frame named '%s'; the sprite is empty", name.c_str());
    // A null frame is passed on as it is: initWithSpriteFrame turns it into an empty sprite.
    return createWithSpriteFrame(frame);
}

bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // With no pixels to show, the requested rectangle is dropped too; otherwise a missing file
    // would leave a sprite of full content size that draws nothing.
    return initWithTexture(texture, texture && !texture->isEmpty() ? rect : Rect());
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Size size = texture ? texture->getContentSize() : Size();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    // A null texture is accepted here, which is why this init succeeds for empty sprites as well.
    showTexture(texture, rect);
    return true;
}

void Sprite::showTexture(Texture2D* texture, const Rect& rect) {
    // Retain comes before release: if the same texture is passed again and this sprite holds its
    // last reference, releasing first would destroy it.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    setTextureRect(rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return initWithTexture(nullptr, Rect());
    setDisplayFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    Size size = texture ? texture->getContentSize() : Size();
    showTexture(texture, Rect(0, 0, size.width, size.height));
    // The old frame no longer describes the sprite. It is released only after showTexture has
    // retained the new texture, which may be the frame's own.
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    m_rect = rect;
    setContentSize(rect.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    // A null frame changes nothing: the sprite keeps its present picture.
    if (!frame) return;
    frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    Texture2D* texture = frame->getTexture();
    // Frames cut from one texture differ only in their rectangle, so the references are touched
    // just when the texture changes.
    if (texture != m_texture) {
        if (texture) texture->retain();
        if (m_texture) m_texture->release();
        m_texture = texture;
    }
    setTextureRect(frame->getRect());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == m_frame) return true;
    // Another frame object also counts as displayed when it has the same texture and an equal
    // rectangle.
    return frame->getTexture() == m_texture && frame->getRect() == m_rect;
}

SpriteFrame* Sprite::displayFrame() const {
    if (m_frame && isFrameDisplayed(m_frame)) return m_frame;
    if (!m_texture) return nullptr;
    return SpriteFrame::createWithTexture(m_texture, m_rect);
}

void Sprite::makeTexturedQuad(DrawQuad& q, const AffineTransform& world, const Rect& r, const Texture2D* texture,
                              const Rect& tex, bool flipX, bool flipY, const Color3B& color, uint8_t opacity) {
    q.kind = DrawQuad::Kind::Textured;
    q.setCorners(world, r);
    q.texture = texture;
    // Texture pixels, origin at the top-left of the image: (u0, v0) is the source corner drawn at
    // the top-left corner of the quad, (u1, v1) the one drawn at its bottom-right.
    float scale = Director::getInstance()->getContentScaleFactor();
    // At scale 2, a rectangle at (10, 20) of size 30 x 40 gives u from 20 to 80 and v from 40 to
    // 120; flipX then makes u run from 80 to 20, mirroring the picture while the corners stay in
    // place.
    q.u0 = tex.getMinX() * scale;
    q.v0 = tex.getMinY() * scale;
    q.u1 = tex.getMaxX() * scale;
    q.v1 = tex.getMaxY() * scale;
    if (flipX) std::swap(q.u0, q.u1);
    if (flipY) std::swap(q.v0, q.v1);
    q.color = Color4B{color.r, color.g, color.b, opacity};
}

void Sprite::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    if (!m_texture || m_texture->isEmpty() || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    DrawQuad q;
    // The quad covers the content size while the pixels come from m_rect, so a content size that
    // differs from the rectangle stretches the picture.
    makeTexturedQuad(q, world, Rect(0, 0, m_contentSize.width, m_contentSize.height), m_texture, m_rect, m_flipX,
                     m_flipY, m_color, displayedOpacity);
    q.node = this;
    list.add(q);
}

}  // namespace tvo
