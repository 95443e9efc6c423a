// The dirty windshield of the tear-off trouble maker: a clean windshield picture, the dirt
// (a bar progress display that shrinks as the wiper sweeps), the dirt picture inside a clipping
// viewport, and the target mark. Built hidden with every pit stop; the wiper task object is its
// child.
#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

class iphonePitTasks;

class iphoneWindshieldLayer : public tvo::Layer {
public:
    static constexpr int kTargetMarkTag = 103;
    static constexpr int kWiperTag = 2147483646;

    [[nodiscard]] static iphoneWindshieldLayer* create();
    [[nodiscard]] bool init() override;

    // Where the wiper rests when the layer is built.
    tvo::Vec2 wiperStart() const;
    // The two ends of the wiper's stroke: the dirt is measured from the upper-right end (A)
    // towards the lower-left end (B), where the windshield counts as clean.
    tvo::Vec2 wiperStrokeStart() const;
    tvo::Vec2 wiperEnd() const;

    tvo::Size winSize;
    tvo::Sprite* windshieldClean = nullptr;
    tvo::Node* windshieldViewport = nullptr;  // clips the dirt picture to the glass
    tvo::ProgressTimer* windshieldDirt = nullptr;
    tvo::Sprite* windshieldDirtSprite = nullptr;
    tvo::Sprite* targetMark = nullptr;
    iphonePitTasks* wiper = nullptr;  // added by the round (initTasks)
};
