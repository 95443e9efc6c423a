// The guided tutorial stop: a prompt picture names the one kind of object that may be used next;
// after the right-side drop everything is free; at the end the player picks a real stop or the
// menus.
#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
constexpr int kStepAll = 5;
// A new card stays up at least this long whatever the fingers do.
constexpr float kPromptReadTime = 1.0f;
}  // namespace

bool iphoneInGame::promptKeepsTouch(const Vec2& p) const {
    if (m_promptAge < kPromptReadTime) return true;
    // Pumping on at the finished jack (a player in the rhythm of the strokes) only continues that
    // job: the card for the next job stays.
    if (m_previousTutorialStep != kTaskJack) return false;
    const iphonePitTasks* jack = findTask(kTaskJack);
    return jack && jack->isDone() && ZUV_SharedClass::sharedInstance()->getRect(jack).containsPoint(p);
    return false;
}

void iphoneInGame::setTutorialStep(int step, const char* picture) {
    if (!bTutorial || !tutorialPrompt) return;
    // A card that follows a finished job may appear under a finger still at work: it stays up
    // a moment whatever the fingers do. The first card, at the start, can be dismissed at once.
    m_promptAge = step == tutorialStep ? kPromptReadTime : 0.0f;
    m_previousTutorialStep = tutorialStep;
    tutorialStep = step;
    tutorialPrompt->setTexture(TextureCache::getInstance()->addImage(picture));
    tutorialPrompt->setVisible(true);
}

bool iphoneInGame::tutorialForbids(const iphonePitTasks* task) const {
    return bTutorial && tutorialStep != kStepAll && tutorialStep != task->taskType;
}

void iphoneInGame::showTutorialEnd() {
    showGunControls(false);
    hudLayer->setGasDisplayVisible(false);
    if (tutorialPrompt) {
        // A tutorial that ran into the time limit has not run a whole stop: say so.
        tutorialPrompt->setTexture(
            TextureCache::getInstance()->addImage(bTimedOut ? "iphoneTutorialTimeUp.png" : "iphoneTutorialDone.png"));
        tutorialPrompt->setVisible(true);
    }
    tutorialExit = Sprite::create("iphoneTutorialExit.png");
    const Size size = tutorialExit->getContentSize();
    tutorialExit->setPosition(winSize.width - size.width * 0.5f, size.height);
    addChild(tutorialExit, 11);

    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->bTutorialMode = false;
    bTutorialExitShown = true;
    shared->bIsFirstPlay = false;
    shared->saveValuesFromSaveFile();
}

void iphoneInGame::checkTutorial(const Vec2& p, bool ended) {
    if (ended || !tutorialPrompt) return;
    if (!bTutorialExitShown) {
        if (tutorialStep == kStepAll && !bTireFree && tutorialPrompt->isVisible()) tutorialPrompt->setVisible(false);
        return;
    }
    // The final screen normally follows the car's exit, long after step 5; a tutorial that ran
    // into the time limit shows it at whatever step it had reached, and must still be left.
    if (!tutorialPrompt->isVisible()) return;
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (shared->isDistanceBetweenPoint(p, kRealStopButton, kRealStopRadius)) {
        unscheduleAllSelectors();
        setTouchEnabled(false);
        carLayer->stopSFX();
        SceneRegistry::requestNextScene(kNextScenePitStop);
    } else if (tutorialExit && tutorialExit->boundingBox().containsPoint(p)) {
        shared->bTutorialMode = false;
        setTouchEnabled(false);
        TextureCache::getInstance()->removeUnusedTextures();
        unscheduleAllSelectors();
        SceneRegistry::requestNextScene(kNextSceneMainMenu);
    }
}
