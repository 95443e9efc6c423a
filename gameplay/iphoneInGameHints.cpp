// What the pit stop shows to guide the player, beside the task objects themselves: the outline
// of the gas can where it pours, a glow behind the air-gun mode the next nut job needs, and the
// jack's pump body and lifting post. These are pictures only: every rule of the stop is decided
// elsewhere, and none of these nodes takes touches.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

// Within this distance of the filler point the outline shows fully: the can is nearly there.
constexpr float kTargetNearRadius = 40.0f;
// Pulses per second of the gas outline and the mode glow.
constexpr float kPulseRate = 1.6f;
// The rear pictures draw the car's body down to this far above their bottom edge (the sill).
constexpr float kSillAboveRearBottom = 40.0f;
// The lifting post stands this far from the jack handle, toward the middle of the car.
constexpr float kSaddleFromHandle = 20.0f;
// The jack's pump body stands on the heads-up display's top edge.
constexpr float kHudHeight = 48.0f;

// 0..1, smoothly up and down kPulseRate times a second.
float pulse(float clock) { return 0.5f + 0.5f * std::sin(clock * kPulseRate * 6.2831853f); }

uint8_t opacity(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

void iphoneInGame::initHints() {
    gasTarget = Sprite::create("iphoneGasTarget.png");
    gasTarget->setVisible(false);
    addChild(gasTarget, kGasTargetZ);

    gunModeGlow = Sprite::create("iphoneGunModeGlow.png");
    gunModeGlow->setVisible(false);
    addChild(gunModeGlow, 1);

    jackSaddle = Sprite::create("iphoneJackSaddle.png");
    jackSaddle->setVisible(false);
    addChild(jackSaddle, 0);
    // Above the jack handle, whose shaft slides into it.
    jackBase = Sprite::create("iphoneJackBase.png");
    jackBase->setVisible(false);
    addChild(jackBase, 1);
}

int iphoneInGame::neededGunMode() const {
    if (!bPitStarted || bJackDropped) return -1;
    bool nutLeft = false;
    const iphonePitTasks* tire = nullptr;
    for (const iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskLugNut && !task->isDone()) nutLeft = true;
        if (task->taskType == kTaskNewTire) tire = task;
    }
    if (!nutLeft) return -1;
    if (!bTireFree) return 0;              // the old wheel's nuts come off
    if (tire && tire->isDone()) return 1;  // the new wheel's nuts go on
    return -1;                             // the new tire is the next job
}

void iphoneInGame::updateHints(float dt) {
    m_hintClock += dt;
    m_promptAge += dt;
    const float beat = pulse(m_hintClock);

    // Gas: whenever the can may be poured, its outline shows where it must go (the spout on the
    // filler cap), pulsing so a newcomer finds it before touching the can; held, it grows
    // brighter, and solid once the can is near.
    iphonePitTasks* can = findTask(kTaskGasCan);
    const bool available = bPitStarted && !m_ended && can && can->isVisible() && !can->isDone() && !bPouring &&
                           !tutorialForbids(can);
    gasTarget->setVisible(available);
    if (available) {
        const Vec2 filler = fillerPoint();
        gasTarget->setPosition(filler);
        const bool held = can->isDragged && can->touchId != -1;
        const bool near = held && ZUV_SharedClass::sharedInstance()->isDistanceBetweenPoint(can->getPosition(), filler,
                                                                                            kTargetNearRadius);
        gasTarget->setOpacity(near ? 255 : opacity(held ? 170 + 85 * beat : 110 + 120 * beat));
    }

    // Air gun: the button of the mode the next nut job needs glows while the gun is in the other.
    const int needed = neededGunMode();
    const bool wrongMode = airGun->isVisible() && needed != -1 && (needed == 1) != bTightenMode;
    gunModeGlow->setVisible(wrongMode);
    if (wrongMode) {
        gunModeGlow->setPosition((needed == 1 ? tightenButton : loosenButton)->getPosition());
        gunModeGlow->setOpacity(opacity(90 + 165 * beat));
    }

    // Jack: the pump body stands on the ground under the handle and its post holds up the car's
    // sill, on the side being worked, until the car is down on the left side.
    const bool stand = bPitStarted && !m_ended && !(bLeftSide && bJackDropped);
    jackBase->setVisible(stand);
    jackSaddle->setVisible(stand);
    if (stand) {
        iphonePitTasks* jack = findTask(kTaskJack);
        const float half = jackBase->getContentSize().width * 0.5f;
        const float handleX = jack ? jack->homePos.x : winSize.width;
        const float baseX = std::clamp(handleX, half, winSize.width - half);
        jackBase->setPosition(baseX, kHudHeight + jackBase->getContentSize().height * 0.5f);
        jackBase->setFlipX(bLeftSide);
        Sprite* rear = carLayer->rearSprite;
        const float sill = rear->getPositionY() - rear->getContentSize().height * 0.5f + kSillAboveRearBottom;
        jackSaddle->setPosition(baseX + (bLeftSide ? kSaddleFromHandle : -kSaddleFromHandle),
                                sill - jackSaddle->getContentSize().height * 0.5f);
    }
}
