#pragma once

#include "engine/Layer.h"

namespace tvo {
class LayerColor;
class Menu;
class MenuItem;
class Ref;
class Sprite;
}  // namespace tvo

// The overlay that freezes a running pit stop: continue, retry, quit and the sound switch.
//
// The pit stop opens it (when a touch begins on the pause button while the stop runs):
//   Director::getInstance()->pause();
//   pauseLayer = iphonePause::create();
//   audio->stopAllEffects(); audio->pauseBackgroundMusic();
//   addChild(pauseLayer, 10);
// Its parent must be the pit stop layer (`iphoneInGame`): retry and quit read the game type and
// the car layer from it. The menu is a targeted touch handler, so it works while the director
// is paused (the director pauses ticks and actions, not touch delivery).
class iphonePause : public tvo::Layer {
public:
    // Button tags, also the tags of the menu items.
    static constexpr int kTagContinue = 2;
    static constexpr int kTagRetry = 4;
    static constexpr int kTagQuit = 6;
    static constexpr int kTagSound = 8;
    static constexpr int kMenuTag = 2147483646;

    [[nodiscard]] static iphonePause* create();
    [[nodiscard]] bool init() override;
    void initUI();

    // Dispatches a menu item by its tag.
    void redirector(tvo::Ref* sender);
    // The online variant: no retry, quit moved, the multi-player panel.
    void hideRetry();

    void B2iphonePause_ContinueUp();
    void B2iphonePause_RetryUp();
    void B2iphonePause_QuitUp();
    void T2iphonePause_SoundOn();

    tvo::Sprite* getPausePanel() const { return pausePanel; }
    tvo::Sprite* getSoundOnSprite() const { return soundOnSprite; }
    tvo::Sprite* getSoundOffSprite() const { return soundOffSprite; }
    tvo::Menu* getMenu() const { return menu; }
    tvo::MenuItem* getButton(int tag) const;

private:
    // Stops this overlay's schedules and actions and takes it off the touch dispatcher.
    void shutDownOverlay();

    tvo::LayerColor* dimmer = nullptr;
    tvo::Sprite* pausePanel = nullptr;
    tvo::Sprite* soundOnSprite = nullptr;
    tvo::Sprite* soundOffSprite = nullptr;
    tvo::Menu* menu = nullptr;
};
