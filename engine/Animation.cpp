/*
 * Fills, measures and releases an animation's frame list. Frames enter through addSpriteFrame,
 * which takes a reference for each entry, and the destructor gives them back; a frame added twice
 * is held twice.
 */
#include "engine/Animation.h"

#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace tvo {

Animation::~Animation() {
    for (SpriteFrame* f : m_frames) f->release();
}

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    // Appends to the frames already there, and null entries are dropped.
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    m_delayPerUnit = delayPerUnit;
    m_loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    m_frames.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    Size size = texture ? texture->getContentSize() : Size();
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)));
}

float Animation::getDuration() const { return m_delayPerUnit * float(m_frames.size()) * float(m_loops ? m_loops : 1); }

}  // namespace tvo
