/*
 * Bridges two scenes: init empties the art caches and starts a timer, and runNextScene hands over
 * to the scene asked for. The request travels in the shared object's nNextScene, which has to be
 * set before the timer ends.
 */
#include "app/iphoneLoading.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/ZUV_SharedClass.h"

tvo::Scene* iphoneLoading::scene() {
    tvo::Scene* scene = tvo::Scene::create();
    if (iphoneLoading* layer = iphoneLoading::create()) scene->addChild(layer);
    return scene;
}

iphoneLoading* iphoneLoading::create() { return tvo::createAutoreleased<iphoneLoading>(); }

bool iphoneLoading::init() {
    if (!tvo::Layer::init()) return false;
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    m_winSize = tvo::Director::getInstance()->getWinSize();
    // The previous scene's art goes before the next scene is built.
    tvo::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // Done before the loading picture is created, which would otherwise lose its own cache entry.
    tvo::TextureCache::getInstance()->removeAllTextures();

    tvo::Sprite* picture = tvo::Sprite::create("Loading-iphone@2x.jpg");
    picture->setPosition(tvo::Vec2(m_winSize.width / 2, m_winSize.height / 2));
    addChild(picture);

    // Only the wait is fixed here; runNextScene reads the code again, so a later change alters the
    // scene but not the delay.
    const float wait = shared->nNextScene == kNextScenePitStop ? kWaitPitStop : kWaitOther;
    runAction(tvo::Sequence::create(tvo::DelayTime::create(wait), tvo::CallFunc::create([this] { runNextScene(); })));
    return true;
}

void iphoneLoading::runNextScene() {
    unscheduleAllSelectors();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    const int code = shared->nNextScene;
    switch (code) {
        case kNextSceneMainMenu: break;
        // The mode is set before the scene is requested, so a stop built from this code starts
        // with the right value. The main menu case leaves the flag as it was.
        case kNextScenePitStop: shared->bTutorialMode = false; break;
        case kNextSceneTutorial: shared->bTutorialMode = true; break;
        default:
            // No other code is requested; the picture stays.
            tvo::log("LOADING: %d is no next-scene code; the loading picture stays", code);
            return;
    }
    SceneRegistry::replaceWith(code);
}
