// A list of sprite frames shown one after the other, each for delayPerUnit seconds, `loops` times.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"

namespace tvo {

class SpriteFrame;

class Animation : public Ref {
public:
    Animation() = default;
    ~Animation() override;
    [[nodiscard]] static Animation* create();
    [[nodiscard]] static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                           unsigned loops = 1);
    [[nodiscard]] bool init() { return true; }
    [[nodiscard]] bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    // A frame showing the whole image of a file (a missing file adds an empty frame, logged).
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    void setDelayPerUnit(float d) { m_delayPerUnit = d; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops; }
    unsigned getLoops() const { return m_loops; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // Seconds for all frames, all loops.
    float getDuration() const;

private:
    std::vector<SpriteFrame*> m_frames;  // retained
    float m_delayPerUnit = 0.1f;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

}  // namespace tvo
