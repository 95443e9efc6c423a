// Opening the pause overlay, and the continue / retry / quit hooks it may call.
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePause.h"
#include "gameplay/iphonePitSound.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

// Freezes a running stop under an overlay and provides the three ways out of it: continue, retry
// and quit. Each way out resumes the director that pauseGame paused. Continue and quit are also
// written to the proof, so a replay can follow them, while retry builds a fresh stop of the same
// game type.
void iphoneInGame::pauseGame() {
    if (isPaused() || !bPitStarted) return;
    Director::getInstance()->pause();
    recordProofEvent(proof::EventType::Pause);
    iphonePause* overlay = iphonePause::create();
    pauseLayer = overlay;
    iphonePitSound::stopAllEffects();
    iphonePitSound::pauseMusic();
    if (overlay) addChild(overlay, 10);
    // A replay continues or quits as its proof says, not as a finger on the overlay does.
    if (overlay && isReplay() && overlay->getMenu()) overlay->getMenu()->setEnabled(false);
}

void iphoneInGame::resumeFromPause() {
    recordProofEvent(proof::EventType::Continue);
    pauseLayer = nullptr;
    Director::getInstance()->resume();
    // Fingers lifted during the pause were only queued by ccTouchesEnded; what they held is let go
    // here.
    releaseLostTouches();
    iphonePitSound::resumeMusic();
}

void iphoneInGame::retryFromPause() {
    carLayer->stopSFX();
    setTouchEnabled(false);
    TextureCache::getInstance()->removeUnusedTextures();
    Director::getInstance()->replaceScene(iphoneInGame::scene(gameType));
    Director::getInstance()->resume();
}

void iphoneInGame::quitFromPause() {
    recordProofEvent(proof::EventType::Quit);
    // A replay ends its proof and stops here, so no settings are written.
    if (isReplay()) {
        Director::getInstance()->resume();
        endProof(kOutcomeQuit);
        return;
    }
    endProof(kOutcomeQuit);
    if (isOnline()) {
        using namespace SettingsKeys;
        UserDefault* settings = UserDefault::getInstance();
        // An online quit is stored as zero sections and a 30 s total, matching what roundTexts
        // gives for it. The stop count and fastest time stay untouched.
        settings->setIntegerForKey(kLooseNugNuts, 0);
        settings->setBoolForKey(kMultiplayerScoreboard, true);
        for (const char* key : {kTimeLeftSide, kTimeRightSide, kTimeTires, kTimeJack, kTimeFuel, kReactionTime})
            settings->setFloatForKey(key, 0.0f);
        settings->setFloatForKey(kTotalTime, 30.0f);
        carLayer->stopSFX();
    }
    Director::getInstance()->resume();
    SceneRegistry::requestNextScene(kNextSceneMainMenu);
}
