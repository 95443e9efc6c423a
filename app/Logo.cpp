/*
 * Wraps one layer in a scene and drives it by a single action chain on its picture, whose last
 * step asks the scene registry for the splash.
 */
#include "app/Logo.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "state/SceneRegistry.h"

tvo::Scene* Logo::scene() {
    tvo::Scene* scene = tvo::Scene::create();
    if (Logo* layer = Logo::create()) scene->addChild(layer);
    return scene;
}

Logo* Logo::create() { return tvo::createAutoreleased<Logo>(); }

bool Logo::init() {
    if (!tvo::Layer::init()) return false;
    const tvo::Size win = tvo::Director::getInstance()->getWinSize();
    tvo::Sprite* logo = tvo::Sprite::create("Default.png");
    logo->setPosition(tvo::Vec2(win.width / 2, win.height / 2));
    addChild(logo);
    // The steps run one after another, so the scene changes 3.0 + 1.0 = 4.0 s after the chain
    // starts.
    logo->runAction(tvo::Sequence::create(tvo::DelayTime::create(3.0f), tvo::FadeOut::create(1.0f),
                                          tvo::CallFunc::create([this] { actionChangeScene(); })));
    return true;
}

void Logo::actionChangeScene() { SceneRegistry::replaceWith(kSceneSplash); }
