/*
 * Loads what the game needs at start, then shows a picture until the hub takes over. The saved
 * progress and the sounds are handled before the picture is created. An action chain on the sprite
 * then turns touches on halfway and ends in loadmenu, while a tap takes the shorter way through
 * ccTouchesEnded. Both ways meet in openMainMenu, where m_leaving lets only the first one through.
 */
#include "app/ZUV_FirstLoad.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "platform/Services.h"
#include "state/GameMusic.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SoundSwitch.h"
#include "state/ZUV_SharedClass.h"

namespace {
constexpr const char* kSplashPicture = "Splash2-iPhone@2x.jpg";
}

tvo::Scene* ZUV_FirstLoad::scene() {
    tvo::Scene* scene = tvo::Scene::create();
    if (ZUV_FirstLoad* layer = ZUV_FirstLoad::create()) scene->addChild(layer);
    return scene;
}

ZUV_FirstLoad* ZUV_FirstLoad::create() { return tvo::createAutoreleased<ZUV_FirstLoad>(); }

void ZUV_FirstLoad::loadGameData() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // Reading comes first because the sound switch below is taken from the loaded values.
    shared->loadValuesFromSaveFile();
    // A player who switched the sound off hears nothing after a restart either.
    applySoundSwitch(shared->bIsSoundOn);

    tvo::platform::AudioEngine* audio = tvo::platform::services().audio;
    audio->preloadBackgroundMusic("Loop-Car-Sitting.mp3");
    for (const char* effect :
         {"1-Car-Enters-Sits.mp3", "3-Car-Leaves.mp3", "Lug-Nut-Loosen.wav", "Lug-Nut-Tighten.wav", "New-Wheel-On.wav"})
        audio->preloadEffect(effect);
    GameMusic::play(GameMusic::kMenuMusic, true);
}

bool ZUV_FirstLoad::init() {
    if (!tvo::Layer::init()) return false;
    loadGameData();
    m_winSize = tvo::Director::getInstance()->getWinSize();

    m_splash = tvo::Sprite::create(kSplashPicture);
    m_splash->setPosition(tvo::Vec2(m_winSize.width / 2, m_winSize.height / 2));
    addChild(m_splash);
    // changeBg runs at 1.0 + 0.5 = 1.5 s, and loadmenu 0.5 + 2.5 s later, at 4.5 s.
    m_splash->runAction(tvo::Sequence::create(tvo::DelayTime::create(1.0f), tvo::FadeOut::create(0.5f),
                                              tvo::CallFunc::create([this] { changeBg(); }), tvo::FadeIn::create(0.5f),
                                              tvo::DelayTime::create(2.5f),
                                              tvo::CallFunc::create([this] { loadmenu(); })));
    return true;
}

void ZUV_FirstLoad::changeBg() {
    setTouchEnabled(true);
    // Keeps the picture invisible until the FadeIn that follows in the chain raises it.
    m_splash->setOpacity(0);
    m_splash->setTexture(tvo::TextureCache::getInstance()->addImage(kSplashPicture));
}

void ZUV_FirstLoad::loadmenu() {
    unscheduleAllSelectors();
    stopAllActions();
    openMainMenu();
}

void ZUV_FirstLoad::ccTouchesEnded(const std::vector<tvo::Touch*>& touches, tvo::Event* event) {
    stopAllActions();
    openMainMenu();
}

void ZUV_FirstLoad::openMainMenu() {
    // A tap and the timer's end may meet in one frame: the hub is opened once.
    if (m_leaving) return;
    m_leaving = true;
    // The chain runs on the sprite, so stopping the layer's own actions does not end it; this
    // does.
    m_splash->stopAllActions();
    setTouchEnabled(false);
    // The cache is emptied before the hub is requested, so pictures the hub loads are not thrown
    // out with the old ones.
    tvo::TextureCache::getInstance()->removeAllTextures();
    SceneRegistry::replaceWith(kNextSceneMainMenu);
}
