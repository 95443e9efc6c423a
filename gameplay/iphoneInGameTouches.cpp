// The multi-touch handlers of the pit stop and every per-object operation: the air gun, the lug
// nuts, the jack, the new tire, the gas can, letting go.
//
// Every touch is handled on its own, in the order the engine passes them. An object that a
// finger picks up stores that finger's id; drags and the release match by id, so two fingers can
// work two objects at once and neither can take the other's.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/TextureCache.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

constexpr float kNutHitRadius = 14.0f;
constexpr float kHubRadius = 20.0f;
// Wide enough that a can brought to the cap's glow by eye pours on the first try.
constexpr float kFillerRadius = 18.0f;
constexpr float kPourSeconds = 5.0f;

void setPicture(Sprite* sprite, const char* file) { sprite->setTexture(TextureCache::getInstance()->addImage(file)); }

bool inBox(const Node* node, const Vec2& p) { return node && node->boundingBox().containsPoint(p); }

}  // namespace

// ---- handlers ----

void iphoneInGame::ccTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (!takeTouches(proof::EventType::Began, touches)) return;
    if (isPaused()) return;
    releaseLostTouches();
    for (Touch* touch : touches) {
        const Vec2 p = convertToNodeSpace(touch->getLocation());
        if (bTutorial && tutorialPrompt && tutorialPrompt->isVisible() && !bTutorialExitShown) {
            if (!promptKeepsTouch(p)) tutorialPrompt->setVisible(false);
            m_swallowedTouches.push_back(touch->getID());
            continue;
        }
        if (bPitStarted && inBox(hudLayer->pauseButton, p)) {
            pauseGame();
            return;  // the engine is paused: the other fingers of this event are ignored too
        }
        if (bPitStarted) checkIfObjectTouchedAtPoint(p, false, touch);
        // The final tutorial screen comes after the stop has ended, so its two exits are checked
        // whether or not the clock still runs.
        if (bTutorial && (bPitStarted || bTutorialExitShown)) checkTutorial(p, false);
    }
}

void iphoneInGame::ccTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!takeTouches(proof::EventType::Moved, touches)) return;
    if (isPaused()) return;
    releaseLostTouches();
    for (Touch* touch : touches) {
        if (!bPitStarted || isSwallowed(touch->getID())) continue;
        moveTouchedObjectToPoint(convertToNodeSpace(touch->getPreviousLocation()),
                                 convertToNodeSpace(touch->getLocation()), touch);
    }
}

void iphoneInGame::ccTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!takeTouches(proof::EventType::Ended, touches)) return;
    if (isPaused()) {
        // A finger lifted while the stop is frozen does no job, but whatever it held must not
        // stay held by a finger that is gone: it is let go when play continues.
        for (Touch* touch : touches) m_lostTouches.push_back(touch->getID());
        return;
    }
    releaseLostTouches();
    for (Touch* touch : touches) {
        if (isSwallowed(touch->getID())) {
            forgetSwallowed(touch->getID());
            continue;
        }
        if (bPitStarted) checkIfObjectTouchedAtPoint(convertToNodeSpace(touch->getLocation()), true, touch);
    }
}

bool iphoneInGame::isSwallowed(int touchId) const {
    return std::find(m_swallowedTouches.begin(), m_swallowedTouches.end(), touchId) != m_swallowedTouches.end();
}

void iphoneInGame::forgetSwallowed(int touchId) {
    m_swallowedTouches.erase(std::remove(m_swallowedTouches.begin(), m_swallowedTouches.end(), touchId),
                             m_swallowedTouches.end());
}

void iphoneInGame::ccTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
    if (!takeTouches(proof::EventType::Cancelled, touches)) return;
    // A cancelled finger does no job; it only lets go of what it held.
    for (Touch* touch : touches) releaseTouch(touch->getID());
}

void iphoneInGame::releaseTouch(int touchId) {
    forgetSwallowed(touchId);
    for (iphonePitTasks* task : tasks) {
        if (task->touchId != touchId) continue;
        task->touchId = -1;
        task->isDragged = false;
        resetPositionOfTask(task);
    }
}

void iphoneInGame::releaseLostTouches() {
    if (m_lostTouches.empty()) return;
    const std::vector<int> lost = std::move(m_lostTouches);
    m_lostTouches.clear();
    for (int id : lost) releaseTouch(id);
}

// ---- hits ----

void iphoneInGame::checkIfObjectTouchedAtPoint(const Vec2& p, bool ended, Touch* touch) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (!ended) {
        if (inBox(loosenButton, p)) {
            switchAirgun(false);
            return;
        }
        if (inBox(tightenButton, p)) {
            switchAirgun(true);
            return;
        }
        if (inBox(airGun, p)) {
            switchAirgun(!bTightenMode);
            return;
        }
    }
    const int id = touch ? touch->getID() : -1;
    // Operations below never add or remove tasks, but iterate a copy to be safe against it.
    const std::vector<tvo::RefPtr<iphonePitTasks>> objects = tasks;
    for (iphonePitTasks* task : objects) {
        if (task->taskType == kTaskLugNut) {
            if (shared->isDistanceBetweenPoint(p, task->getPosition(), kNutHitRadius) && !tutorialForbids(task)) {
                bFirstTouch = true;
                if (!task->isDone()) {
                    if (!bTireFree) {
                        bTiresTiming = true;
                        if (bTightenMode)
                            doWrongTool(task);
                        else
                            doRemoveLug(task);
                    } else {
                        if (bTightenMode)
                            doTightenLug(task);
                        else
                            doWrongTool(task);
                    }
                }
            }
        } else if (!task->isDone() && shared->getRect(task).containsPoint(p) && !tutorialForbids(task)) {
            bFirstTouch = true;
            // An object already held by another finger stays with that finger.
            const bool heldByOther = task->isDragged && task->touchId != -1 && task->touchId != id;
            if (!ended && !heldByOther) {
                task->touchId = id;
                task->taskState = iphonePitTasks::kStateActive;
                task->isDragged = true;
                switch (task->taskType) {
                    case kTaskGasCan: bFuelTiming = true; break;
                    case kTaskJack:
                        if (task->isVisible()) bJackTiming = true;
                        break;
                    case kTaskNewTire: task->setOpacity(255); break;
                    case kTaskDropJack:
                        if (task->isVisible()) {
                            task->setVisible(false);
                            doDropJack();
                        }
                        break;
                    default: break;
                }
            }
        }
        if (ended && task->touchId == id) {
            task->touchId = -1;
            task->isDragged = false;
            resetPositionOfTask(task);
        }
    }
}

void iphoneInGame::switchAirgun(bool tighten) {
    if (!airGun->isVisible()) return;
    if (tighten == bTightenMode) return;
    switchGunHint->setVisible(false);
    bTightenMode = tighten;
    setPicture(loosenButton, tighten ? "iphoneLoosenOff.png" : "iphoneLoosenOn.png");
    setPicture(tightenButton, tighten ? "iphoneTightenOn.png" : "iphoneTightenOff.png");
}

void iphoneInGame::doWrongTool(iphonePitTasks* nut) {
    if (nut->taskState == iphonePitTasks::kStateWrongTool) return;
    bMistakeMade = true;
    ++wrongToolCount;
    nut->taskState = iphonePitTasks::kStateWrongTool;
    setPicture(nut, "iphoneRedNut.png");
    if (wrongToolCount > 4) {
        switchGunHint->setVisible(true);
        if (!isReplay() && ZUV_SharedClass::sharedInstance()->unlockCarNumber(10))
            addCarToArray("iphoneUnlockCar10.png");
    }
}

void iphoneInGame::doRemoveLug(iphonePitTasks* nut) {
    nut->stopAllActions();
    nut->runAction(Spawn::create(
        {EaseBounceOut::create(MoveTo::create(0.5f, Vec2(nut->getPositionX(), 25))), FadeOut::create(0.5f)}));
    nut->playNutLoosen();
    nut->setStateDone();
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskNewTire && !task->isDone()) {
            task->setVisible(true);
            task->setOpacity(120);
        }
    }
    checkIfJackAndLugComplete();
}

void iphoneInGame::doTightenLug(iphonePitTasks* nut) {
    setPicture(nut, "iphoneGreenNut.png");
    nut->playNutTighten();
    nut->setStateDone();
    checkToFlipOrShowDropJack();
    TextureCache::getInstance()->removeUnusedTextures();
}

// ---- drags ----

void iphoneInGame::moveTouchedObjectToPoint(const Vec2& prev, const Vec2& cur, Touch* touch) {
    const int id = touch ? touch->getID() : -1;
    const std::vector<tvo::RefPtr<iphonePitTasks>> objects = tasks;
    for (iphonePitTasks* task : objects) {
        if (!task->isDragged || task->isDone() || task->touchId != id) continue;
        const Vec2 target = task->getPosition() + (cur - prev);
        switch (task->taskType) {
            case kTaskGasCan: doMoveGasToPoint(task, target); break;
            case kTaskJack: doMoveJackToPoint(task, prev, cur, target); break;
            case kTaskNewTire: doMoveNewTire(task, target); break;
            case kTaskWiper: doMoveWiperToPoint(task, target); break;
            default: break;
        }
    }
}

void iphoneInGame::doMoveJackToPoint(iphonePitTasks* jack, const Vec2& prev, const Vec2& cur, const Vec2& target) {
    const float low = winSize.height * 0.5f - 50;
    const float high = winSize.height * 0.5f;
    jack->setPositionY(std::clamp(target.y, low, high));
    if (cur.y <= prev.y) {
        const float d = prev.y - cur.y;
        // A move that does not go down lifts nothing; a flick longer than the stroke is ignored.
        if (d > 0 && d < low) carLayer->carLift(d / low);
    }
    placeNutsOnWheel();
}

void iphoneInGame::jackCompleteLift() {
    iphonePitTasks* jack = findTask(kTaskJack);
    if (jack) {
        jack->setStateDone();
        jack->touchId = -1;
        jack->runAction(FadeOut::create(1.0f));
    }
    bJackTiming = false;
    if (bTutorial && tutorialStep != 5) setTutorialStep(3, "iphoneTutorialTire.png");
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (shared->bJackDropActive) {
        shared->bJackDropActive = false;
        m_jackDropPending = true;
        scheduleOnce([this](float) { obstacleDropJack(0.5f); }, "obstacleDropJack", 0.5f);
        return;
    }
    checkIfJackAndLugComplete();
    checkToFlipOrShowDropJack();
    removeTaggedChildren(kTroubleSignTag);
}

void iphoneInGame::doMoveNewTire(iphonePitTasks* tire, const Vec2& target) {
    if (!bTireFree || tire->isDone()) return;
    tire->setPosition(target);
    tire->setOpacity(255);
    if (!ZUV_SharedClass::sharedInstance()->isDistanceBetweenPoint(tire->getPosition(), hubPoint(), kHubRadius)) return;
    if (bTutorial && tutorialStep != 5) setTutorialStep(2, "iphoneTutorialTighten.png");
    tire->setOpacity(0);
    // The wheel on the car is now the new tire: it keeps the new tire's look.
    Sprite* wheel = carLayer->tireSprite;
    wheel->stopAllActions();
    setPicture(wheel, "iphoneNewTire.png");
    wheel->setOpacity(255);
    tire->setStateDone();
    tire->touchId = -1;
    wrongToolCount = 0;
    tire->playChangeWheel();
    const float lift = carLayer->getLiftValueOfTire();
    for (iphonePitTasks* nut : tasks) {
        if (nut->taskType != kTaskLugNut) continue;
        nut->taskState = iphonePitTasks::kStateActive;
        nut->stopAllActions();
        nut->setVisible(true);
        nut->setOpacity(255);
        setPicture(nut, "iphoneYellowNut.png");
        nut->setPosition(nut->homePos.x, nut->homePos.y + lift);
    }
    // Online the button may now show with loose nuts; checked once the nuts are back on the new
    // wheel, so that the flown-off nuts of the old wheel do not count as finished.
    if (isOnline()) checkToFlipOrShowDropJack();
}

void iphoneInGame::doMoveGasToPoint(iphonePitTasks* can, const Vec2& target) {
    if (can->isDone()) return;
    const float lowest = winSize.height - can->getContentSize().height / 2.2f;
    can->setPosition(target.x, std::max(target.y, lowest));
    if (!ZUV_SharedClass::sharedInstance()->isDistanceBetweenPoint(can->getPosition(), fillerPoint(), kFillerRadius))
        return;
    can->runAction(FadeOut::create(1.0f));
    can->setStateDone();
    // The can is on the filler: the finger that brought it no longer holds it, so lifting that
    // finger later is not a can let go short of the filler.
    can->touchId = -1;
    setPicture(can, "iphoneGasGlow.png");
    hudLayer->setGasBarScale();
    bPouring = true;
}

void iphoneInGame::fillGas(float dt) {
    if (!bPouring) return;
    pourTimer += dt;
    fuelPercent = static_cast<int>(std::floor(100.0f * hudLayer->gasFill->getScaleX() + 1.0f));
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", fuelPercent);
    hudLayer->percentLabel->setString(text);
    if (pourTimer < kPourSeconds) return;

    if (bTutorial && tutorialStep != 5 && cansDone == 0) setTutorialStep(2, "iphoneTutorialLoosen.png");
    hudLayer->percentLabel->setString("100%");
    pourTimer = 0;
    ++cansDone;
    bPouring = false;
    if (cansDone == 2) bFuelTiming = false;
    if (cansDone < 2) {
        if (iphonePitTasks* can = findTask(kTaskGasCan)) {
            setPicture(can, "iphoneGas.png");
            can->stopAllActions();
            can->taskState = iphonePitTasks::kStateActive;
            can->setOpacity(255);
            can->setPosition(can->homePos);
            hudLayer->switchGasCan();
        }
    }
    checkToFlipOrShowDropJack();
}

// ---- letting go ----

void iphoneInGame::resetPositionOfTask(iphonePitTasks* task) {
    if (task->isDone()) return;
    if (task->taskType == kTaskGasCan) bMistakeMade = true;
    if (task->taskType == kTaskNewTire && bTiresTiming) task->setOpacity(120);
    task->setPosition(task->homePos);
}

void iphoneInGame::resetAllTasksPosition() {
    for (iphonePitTasks* task : tasks) {
        if (task->isDone() || task->taskType == kTaskLugNut) continue;
        if (task->taskType == kTaskGasCan && (bPouring || task->isDragged)) continue;
        if (task->taskType == kTaskNewTire && bTiresTiming) task->setOpacity(120);
        task->setPosition(task->homePos);
    }
}
