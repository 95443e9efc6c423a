/*
 * Builds the gauge, clock and pause button drawn over the pit stop and animates the gas bar. init
 * creates the sprites and labels, and the other methods work on those, so they need a layer whose
 * init has succeeded. The bar is one picture scaled in x from 0 (empty) to 1 (full); the
 * percentage is separate text that does not follow the bar by itself.
 */
#include "gameplay/iphoneHudLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"

using namespace tvo;

namespace {
// Marks the fill action so that setGasBarScale can stop a fill already running before it starts
// another.
constexpr int kGasFillActionTag = 501;
constexpr float kGasFillSeconds = 5.0f;
}  // namespace

iphoneHudLayer* iphoneHudLayer::create() { return createAutoreleased<iphoneHudLayer>(); }

iphoneHudLayer::~iphoneHudLayer() = default;

bool iphoneHudLayer::init() {
    if (!Layer::init()) return false;
    winSize = Director::getInstance()->getWinSize();

    background = Sprite::create("iphoneHud.png");
    background->setPosition(winSize.width * 0.5f, background->getContentSize().height * 0.5f);
    addChild(background, 0);

    timerLabel = LabelBMFont::create("  00.000", "iphoneFnt.fnt");
    timerLabel->setColor(Color3B{255, 0, 0});
    timerLabel->setScale(0.95f);
    timerLabel->setPosition(timerLabel->getContentSize().width * 0.5f, 24);
    addChild(timerLabel, 0);

    pauseButton = Sprite::create("iphonePause.png");
    pauseButton->setPosition(160, 24);
    addChild(pauseButton, 0);

    gasHud = Sprite::create("iphoneGasHud1.png");
    const Size hudSize = gasHud->getContentSize();
    gasHud->setPosition(winSize.width - hudSize.width * 0.5f, winSize.height - hudSize.height * 0.5f);
    addChild(gasHud, 1);

    gasEmpty = Sprite::create("iphoneGasEmpty.png");
    gasEmpty->setPosition(gasHud->getPositionX() + 12.5f, gasHud->getPositionY());
    addChild(gasEmpty, 0);

    gasFill = Sprite::create("iphoneGasFill.png");
    // Anchored at its left edge, the bar grows to the right when scaled in x; anchored at the
    // centre it would spread both ways.
    gasFill->setAnchorPoint(Vec2(0, 0.5f));
    gasFill->setPosition(gasEmpty->getPositionX() - gasFill->getContentSize().width * 0.5f, gasEmpty->getPositionY());
    gasFill->setScaleX(0);
    addChild(gasFill, 0);

    percentLabel = LabelTTF::create("  0%", "Arial", 10);
    // Anchored at its right edge, so a longer text such as "100%" grows to the left instead of off
    // the screen.
    percentLabel->setAnchorPoint(Vec2(1, 0.5f));
    percentLabel->setPosition(winSize.width - percentLabel->getContentSize().width * 0.25f, gasHud->getPositionY());
    addChild(percentLabel, 1);
    return true;
}

void iphoneHudLayer::setGasBarScale() {
    gasFill->stopActionByTag(kGasFillActionTag);
    Action* fill = ScaleTo::create(kGasFillSeconds, 1.0f, 1.0f);
    fill->setTag(kGasFillActionTag);
    gasFill->runAction(fill);
}

void iphoneHudLayer::switchGasCan() {
    // The running fill has to stop first, or its next step would overwrite the zero scale.
    gasFill->stopAllActions();
    gasFill->setScaleX(0);
    gasHud->setTexture(TextureCache::getInstance()->addImage("iphoneGasHud2.png"));
    percentLabel->setString("0%");
}

void iphoneHudLayer::setGasDisplayVisible(bool visible) {
    gasHud->setVisible(visible);
    gasEmpty->setVisible(visible);
    gasFill->setVisible(visible);
    percentLabel->setVisible(visible);
}

bool iphoneHudLayer::isGasDisplayVisible() const { return gasHud->isVisible(); }
