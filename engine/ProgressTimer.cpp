/*
 * Draws a cut-out of a sprite as a single textured quad. The percentage, midpoint, rate and
 * direction are turned into a fraction rectangle by visibleFraction(), and draw() applies that
 * fraction both to the node's own size and to the sprite's texture rectangle, so picture and shape
 * are cut alike. The sprite is held by a reference and serves as the source of texture, flips,
 * colour and opacity.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace tvo {

ProgressTimer::ProgressTimer() { m_anchor = Vec2(0.5f, 0.5f); }

ProgressTimer::~ProgressTimer() {
    if (m_sprite) m_sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createAutoreleased<ProgressTimer>(sprite); }

bool ProgressTimer::init(Sprite* sprite) {
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    // The new sprite is retained before the old one is released, because that release may free an
    // object that held the last other reference to the new one.
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_rate = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setPercentage(float percentage) { m_percentage = std::clamp(percentage, 0.0f, 100.0f); }

Rect ProgressTimer::visibleFraction() const {
    float p = m_percentage / 100.0f;
    // Reversed, the bar empties as the percentage rises: 30 shows the 0.7 part.
    if (m_reverse) p = 1 - p;
    // At 25 percent with rate (1, 0), w = 1 - 1 * 0.75 = 0.25 and h = 1. Midpoint x 0 puts the
    // part at 0, midpoint x 1 at 0.75.
    float w = 1 - m_rate.x * (1 - p);
    float h = 1 - m_rate.y * (1 - p);
    return Rect(m_midpoint.x * (1 - w), m_midpoint.y * (1 - h), w, h);
}

void ProgressTimer::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    if (!m_sprite || !m_sprite->getTexture() || m_sprite->getTexture()->isEmpty()) return;
    Rect f = visibleFraction();
    if (f.size.width <= 0 || f.size.height <= 0) return;
    const Size& size = m_contentSize;
    Rect local(f.getMinX() * size.width, f.getMinY() * size.height, f.size.width * size.width,
               f.size.height * size.height);
    // The texture rectangle runs top-down: the shown part's top edge is 1 - maxY of the fraction.
    const Rect& tr = m_sprite->getTextureRect();
    bool fx = m_sprite->isFlipX(), fy = m_sprite->isFlipY();
    // A mirrored sprite's left quarter comes from the right quarter of its texture: for 0..0.25,
    // u0 is 1 - 0.25 = 0.75.
    float u0 = fx ? 1 - f.getMaxX() : f.getMinX();
    float v0 = fy ? f.getMinY() : 1 - f.getMaxY();
    Rect tex(tr.getMinX() + u0 * tr.size.width, tr.getMinY() + v0 * tr.size.height, f.size.width * tr.size.width,
             f.size.height * tr.size.height);
    DrawQuad q;
    uint8_t opacity = uint8_t(unsigned(displayedOpacity) * m_sprite->getOpacity() / 255);
    Sprite::makeTexturedQuad(q, world, local, m_sprite->getTexture(), tex, fx, fy, m_sprite->getColor(), opacity);
    q.node = this;
    list.add(q);
}

}  // namespace tvo
