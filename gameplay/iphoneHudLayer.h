// The heads-up display over the pit stop: running time, pause button and the gas gauge with
// its percentage. The round writes the two labels and hit-tests the pause button itself.
#pragma once

#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class iphoneHudLayer : public tvo::Layer {
public:
    [[nodiscard]] static iphoneHudLayer* create();
    [[nodiscard]] bool init() override;
    ~iphoneHudLayer() override;

    // Starts filling the gauge to full over 5.0 s.
    void setGasBarScale();
    // Readies the gauge for the second can: empty, second picture, "0%".
    void switchGasCan();
    // The gas display (gauge frame, empty bar, fill and percentage) shows and hides as a group.
    void setGasDisplayVisible(bool visible);
    bool isGasDisplayVisible() const;

    tvo::Size winSize;
    tvo::Sprite* background = nullptr;
    tvo::RefPtr<tvo::LabelBMFont> timerLabel;
    tvo::Sprite* pauseButton = nullptr;
    tvo::Sprite* gasHud = nullptr;
    tvo::Sprite* gasEmpty = nullptr;
    tvo::Sprite* gasFill = nullptr;
    tvo::LabelTTF* percentLabel = nullptr;
};
