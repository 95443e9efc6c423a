// Named sprite frames, shared by animations and sprites created by frame name.
#pragma once

#include <map>
#include <string>

#include "engine/Ref.h"
#include "engine/SpriteFrame.h"

namespace tvo {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // nullptr when unknown
    void removeSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
};

}  // namespace tvo
