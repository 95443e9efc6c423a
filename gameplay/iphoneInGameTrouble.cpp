// The three trouble makers an online opponent can set: brake dust over the right wheel, a jack
// that drops once after the first full lift, and a dirty windshield that keeps the clock running
// after the last drop until it has been wiped.
#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphoneWindshieldLayer.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

constexpr float kWiperStopMargin = 15.0f;
constexpr float kWiperCleanRadius = 48.0f;

}  // namespace

void iphoneInGame::addTroubleSign(const Vec2& position) {
    Sprite* sign = Sprite::create("trouble-maker-in-game@2x.png");
    sign->setPosition(position);
    sign->runAction(RepeatForever::create(Blink::create(1.0f, 3)));
    addChild(sign, 101, kTroubleSignTag);
}

void iphoneInGame::showBrakeDust() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (!shared->bBrakeDustActive) return;
    shared->bBrakeDustActive = false;
    const Vec2 wheel = carLayer->getRightTirePosition();
    Sprite* dust = Sprite::create("DustCloud.png");
    dust->setPosition(wheel.x, 130);
    addChild(dust, 101, kBrakeDustTag);
    dust->runAction(ScaleTo::create(3.0f, 4.2f));
    dust->runAction(Sequence::create({RotateBy::create(12.0f, 720.0f), CallFunc::create([dust] {
                                          dust->runAction(RepeatForever::create(RotateBy::create(120.0f, 7200.0f)));
                                      })}));
    addTroubleSign(Vec2(wheel.x - 120, 200));
}

void iphoneInGame::obstacleDropJack(float) {
    m_jackDropPending = false;
    bJackTiming = true;
    carLayer->dropJack();
    addTroubleSign(Vec2(winSize.width - 100, 220));
}

void iphoneInGame::showWindShieldLayer() {
    log("bWindShieldDone : %d  and bFlippedSide : %d ", bWindshieldClean ? 1 : 0, bLeftSide ? 1 : 0);
    if (bWindshieldClean || !bLeftSide) return;
    addTroubleSign(Vec2(80, winSize.height - 80));
    windshieldLayer->setVisible(true);
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskWiper) task->setVisible(true);
    }
}

void iphoneInGame::doMoveWiperToPoint(iphonePitTasks* wiper, const Vec2& target) {
    if (wiper->isDone() || !windshieldLayer->isVisible()) return;
    const Vec2 start = windshieldLayer->wiperStrokeStart();
    const Vec2 end = windshieldLayer->wiperEnd();
    const Vec2 now = wiper->getPosition();
    // Past the lower-left end of its stroke the wiper no longer follows the finger.
    if (now.y < end.y - kWiperStopMargin || now.x < end.x - kWiperStopMargin) return;
    wiper->setPosition(target);

    const float fraction = std::max(0.0f, (target.x - end.x) / (start.x - end.x));
    const float progress = fraction * 100.0f;
    ProgressTimer* dirt = windshieldLayer->windshieldDirt;
    log("=tp %.2f cp %.2f", fraction, dirt->getPercentage());
    // The dirt only ever shrinks, as the wiper sweeps from right to left.
    if (std::ceil(progress) < dirt->getPercentage()) dirt->setPercentage(progress + 1);

    if (!ZUV_SharedClass::sharedInstance()->isDistanceBetweenPoint(wiper->getPosition(), end, kWiperCleanRadius))
        return;
    windshieldLayer->windshieldDirtSprite->setOpacity(0);
    if (Node* mark = windshieldLayer->getChildByTag(iphoneWindshieldLayer::kTargetMarkTag)) mark->setVisible(false);
    if (Node* sign = getChildByTag(kTroubleSignTag)) sign->setVisible(false);
    dirt->setPercentage(0);
    wiper->runAction(FadeOut::create(1.0f));
    wiper->setStateDone();
    wiper->touchId = -1;
    Sprite* clean = windshieldLayer->windshieldClean;
    clean->setTexture(TextureCache::getInstance()->addImage("SD_WindShieldCleanGlowing.png"));
    clean->runAction(FadeOut::create(0.5f));
    bPitStarted = false;
    bWindshieldClean = true;
    carLayer->carExit();
}
