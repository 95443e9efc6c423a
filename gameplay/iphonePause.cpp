/*
 * Builds the pause overlay and carries out its button presses. The screen is a dimmer, a panel
 * picture and a menu of invisible hit areas laid over that picture; a pressed item reaches
 * redirector, which picks the handler by the item's tag. Continue, retry and quit look up the
 * parent as an iphoneInGame and hand the rest of the work to it, once the overlay has removed or
 * disabled itself. The sound switch stays within the overlay: it flips the setting and swaps two
 * pictures.
 */
#include "gameplay/iphonePause.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "platform/Services.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/SoundSwitch.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

constexpr const char* kPanelSingle = "PauseSingle-_0002_Layer-4@2x.png";
constexpr const char* kPanelMulti = "PauseMulti-_0002_Layer-4@2x.png";
constexpr const char* kSoundOnPicture = "PauseSingle-_0000_SoundOn@2x.png";
constexpr const char* kSoundOffPicture = "PauseSingle-_0001_SoundOff@2x.png";
constexpr const char* kDummyButton = "dummyBtn.png";

platform::AudioEngine* audio() { return platform::services().audio; }

}  // namespace

iphonePause* iphonePause::create() { return createAutoreleased<iphonePause>(); }

bool iphonePause::init() {
    if (!Layer::init()) return false;
    initUI();
    return true;
}

void iphonePause::initUI() {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;

    // Alpha 125 of 255 lets about half of the frozen pit stop show through.
    dimmer = LayerColor::create(Color4B{0, 0, 0, 125}, W * 1.5f, H * 1.5f);
    dimmer->setPosition(0, 0);
    addChild(dimmer, 0);

    // The panel shares z-order 0 with the dimmer, so it has to be added after it to be drawn on
    // top.
    pausePanel = Sprite::create(kPanelSingle);
    pausePanel->setPosition(W / 2, H / 2);
    addChild(pausePanel, 0);

    const bool soundOn = ZUV_SharedClass::sharedInstance()->bIsSoundOn;
    const Vec2 soundPos(W / 2 + 100, H / 2 - 40);
    // Both sound pictures sit on the same spot and exactly one is visible; T2iphonePause_SoundOn
    // keeps it that way by setting both from one value.
    soundOnSprite = Sprite::create(kSoundOnPicture);
    soundOnSprite->setPosition(soundPos);
    soundOnSprite->setVisible(soundOn);
    addChild(soundOnSprite, 1);
    soundOffSprite = Sprite::create(kSoundOffPicture);
    soundOffSprite->setPosition(soundPos);
    soundOffSprite->setVisible(!soundOn);
    addChild(soundOffSprite, 1);

    // Invisible hit areas over the pictures on the panel. An empty size keeps the
    // picture's own size.
    auto makeButton = [this](int tag, const Size& hitArea, const Vec2& pos) {
        Sprite* normal = Sprite::create(kDummyButton);
        Sprite* selected = Sprite::create(kDummyButton);
        normal->setOpacity(0);
        selected->setOpacity(0);
        MenuItemSprite* item = MenuItemSprite::create(normal, selected, nullptr,
                                                      [this](Ref* sender) { redirector(sender); });
        if (hitArea.width > 0 && hitArea.height > 0) item->setContentSize(hitArea);
        item->setOpacity(0);
        item->setTag(tag);
        item->setPosition(pos);
        return item;
    };
    const float panelHeight = pausePanel->getContentSize().height;
    // Measured from the panel's bottom edge, so the hit area follows the height of the picture. In
    // a 480 x 320 window with a panel 200 high this gives (247, 85), and quit lands 104 further
    // right at (351, 85).
    const Vec2 retryPos(W / 2 + 7, H / 2 - panelHeight / 2 + 25);
    MenuItem* continueItem = makeButton(kTagContinue, Size(150, 32), Vec2(W / 2 + 60, H / 2 + 10));
    MenuItem* retryItem = makeButton(kTagRetry, Size(80, 25), retryPos);
    MenuItem* quitItem = makeButton(kTagQuit, Size(), Vec2(retryPos.x + 104, retryPos.y));
    MenuItem* soundItem = makeButton(kTagSound, Size(), soundPos);

    menu = Menu::create({continueItem, retryItem, quitItem, soundItem});
    menu->setPosition(0, 0);
    addChild(menu, 1, kMenuTag);

    // Has to come last: hideRetry finds the items through the menu, and without it retry would
    // stay usable in an online game.
    if (UserDefault::getInstance()->getBoolForKey(SettingsKeys::kMultiplayerMode, false)) hideRetry();
}

// Null before initUI has built the menu, for an unknown tag, or when the child is not a menu item,
// so callers test the result.
MenuItem* iphonePause::getButton(int tag) const {
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

void iphonePause::hideRetry() {
    const Size win = Director::getInstance()->getWinSize();
    if (MenuItem* retry = getButton(kTagRetry)) {
        retry->setVisible(false);
        retry->setEnabled(false);
    }
    // The multi-player panel has its quit picture elsewhere, so the hit area moves from W / 2 +
    // 111 to W / 2 + 50; the height stays as it was.
    if (MenuItem* quit = getButton(kTagQuit)) quit->setPositionX(win.width / 2 + 50);
    Texture2D* multi = TextureCache::getInstance()->addImage(kPanelMulti);
    pausePanel->setTexture(multi);
}

// The tag alone decides, so a new button needs its own tag and a case here. A sender that is no
// node, or has another tag, is ignored.
void iphonePause::redirector(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kTagContinue: B2iphonePause_ContinueUp(); break;
        case kTagRetry: B2iphonePause_RetryUp(); break;
        case kTagQuit: B2iphonePause_QuitUp(); break;
        case kTagSound: T2iphonePause_SoundOn(); break;
        default: break;
    }
}

// Used by retry and quit, where the overlay stays on screen until the scene changes. With the menu
// disabled a second tap cannot start the same action again.
void iphonePause::shutDownOverlay() {
    unscheduleAllSelectors();
    stopAllActions();
    setTouchEnabled(false);
    if (menu) {
        menu->setEnabled(false);
        menu->setTouchEnabled(false);
    }
}

// The pit stop under the overlay does its own part of continue, retry and quit (its sounds,
// its touches, the scene change); the overlay takes itself out of play first.

void iphonePause::B2iphonePause_ContinueUp() {
    // Keep this object alive until the end of the call: removing it drops the parent's hold.
    RefPtr<iphonePause> self(this);
    // The parent must be read before the removal below, which detaches this overlay from it.
    auto* game = dynamic_cast<iphoneInGame*>(getParent());
    removeFromParentAndCleanup(true);
    if (game) {
        game->resumeFromPause();
    } else {
        // With no pit stop to do it, the overlay itself has to lift the director's pause and
        // restart the music.
        Director::getInstance()->resume();
        audio()->resumeBackgroundMusic();
    }
}

void iphonePause::B2iphonePause_RetryUp() {
    auto* game = dynamic_cast<iphoneInGame*>(getParent());
    if (!game) {
        log("PAUSE: retry without a pit stop under the overlay");
        return;
    }
    // Only after the check above: shutting down first would leave the player with a dead overlay
    // when there is no stop to retry.
    shutDownOverlay();
    game->retryFromPause();
}

void iphonePause::B2iphonePause_QuitUp() {
    auto* game = dynamic_cast<iphoneInGame*>(getParent());
    shutDownOverlay();
    if (!game) {
        // A paused director runs no ticks or actions, so the pause is lifted before the main menu
        // is requested.
        Director::getInstance()->resume();
        SceneRegistry::requestNextScene(kNextSceneMainMenu);
        return;
    }
    if (game->bTutorial) {
        // Leaving the tutorial: its music stops and the next stop built is a normal one.
        ZUV_SharedClass::sharedInstance()->bTutorialMode = false;
        if (game->carLayer) game->carLayer->stopSFX();
    }
    game->quitFromPause();
}

void iphonePause::T2iphonePause_SoundOn() {
    // Takes effect at once; the music stays paused until continue.
    const bool on = !ZUV_SharedClass::sharedInstance()->bIsSoundOn;
    // The new value is the opposite of the shared flag, not of what the pictures show, so the flag
    // stays the one source of the state.
    setSoundSwitch(on);
    soundOnSprite->setVisible(on);
    soundOffSprite->setVisible(!on);
}
