// The splash scene: loads the saved progress, preloads the sounds, starts the menu music,
// and opens the main menu hub after 4.5 s, or at a tap from 1.5 s on.
#pragma once

#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace tvo {
class Scene;
class Sprite;
}  // namespace tvo

class ZUV_FirstLoad : public tvo::Layer {
public:
    static tvo::Scene* scene();
    [[nodiscard]] static ZUV_FirstLoad* create();
    [[nodiscard]] bool init() override;

    // What the splash does first, once per process: the saved progress is read (nothing may save
    // before it), the sound switch applied, the stop's sounds preloaded, the menu music started.
    // Also run by a return from a push notification that replaces the logo before the splash came.
    static void loadGameData();

    // Second half of the splash: touches on, the picture given back for the fade-in.
    void changeBg();
    // End of the splash: everything stopped, texture cache emptied, hub opened.
    void loadmenu();

    void ccTouchesEnded(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;

private:
    void openMainMenu();

    tvo::Sprite* m_splash = nullptr;
    tvo::Size m_winSize;
    bool m_leaving = false;
};
