/*
 * Maps names to counted references, so a frame stays alive while it is registered.
 */
#include "engine/SpriteFrameCache.h"

namespace tvo {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A null frame is ignored; a name already in use gets the new frame and the old one loses this
    // reference.
    if (frame) m_frames[name] = RefPtr<SpriteFrame>(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() { m_frames.clear(); }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { m_frames.erase(name); }

}  // namespace tvo
