// The pit stop: one layer in its own scene holding the background, the car, the heads-up
// display, the air-gun controls and the task objects, running one timed stop from the car's
// arrival to its exit.
//
// The class is split over several files by responsibility:
//   iphoneInGame.cpp          building the scene, the start, the drop-jack rule, drop and turn
//   iphoneInGameTouches.cpp   the multi-touch handlers and every per-object operation
//   iphoneInGameTiming.cpp    the clocks, the time limit, the end of the stop and the records
//   iphoneInGameTrouble.cpp   brake dust, jack drop and the dirty windshield
//   iphoneInGameTutorial.cpp  the guided tutorial stop
//   iphoneInGamePause.cpp     opening the pause overlay and the continue / retry / quit hooks
//   iphoneInGameHints.cpp     the gas target, the air-gun mode glow and the jack stand
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "gameplay/iphonePitTasks.h"
#include "proof/Proof.h"
#include "results/ResultsHost.h"

class iphoneCarLayer;
class iphoneHudLayer;
class iphoneStopProof;
class iphoneWindshieldLayer;

enum eiPitGameType : int {
    kGameNormal = 0,
    kGameTutorial = 4,
};

class iphoneInGame : public tvo::Layer, public ResultsHost {
public:
    // Tags of the trouble-maker pictures on this layer.
    static constexpr int kBrakeDustTag = 101;
    static constexpr int kTroubleSignTag = 102;
    static constexpr float kTimeLimit = 300.0f;
    // The gas can and its outline are drawn above the heads-up display (z 1).
    static constexpr int kGasCanZ = 3;
    static constexpr int kGasTargetZ = 2;
    // The tutorial's final screen: a touch strictly within kRealStopRadius of this point starts
    // a real stop (the button is drawn on the final picture; it is no node of its own).
    static constexpr tvo::Vec2 kRealStopButton{92, 77};
    static constexpr float kRealStopRadius = 50.0f;

    // Entry points: a normal stop (single-player or online round), a stop of the given type,
    // the tutorial.
    static tvo::Scene* scene();
    static tvo::Scene* scene(int gameType);
    static tvo::Scene* tutorial();

    [[nodiscard]] static iphoneInGame* create();
    [[nodiscard]] bool init() override;
    ~iphoneInGame() override;

    void initUI();
    void initTasks();

    // ---- the stop ----
    void startGame();
    void setPitStart();
    void hideCountdown();
    void updateLoop(float dt);
    void checkToFlipOrShowDropJack();
    void checkIfJackAndLugComplete();
    void doDropJack();
    void doFlipAllObjects();
    void resetAllTasksPosition();
    void resetPositionOfTask(iphonePitTasks* task);

    // ---- touches ----
    void ccTouchesBegan(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;
    void ccTouchesMoved(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;
    void ccTouchesEnded(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;
    void ccTouchesCancelled(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;
    void checkIfObjectTouchedAtPoint(const tvo::Vec2& p, bool ended, tvo::Touch* touch);
    void moveTouchedObjectToPoint(const tvo::Vec2& prev, const tvo::Vec2& cur, tvo::Touch* touch);
    void switchAirgun(bool tighten);
    void doRemoveLug(iphonePitTasks* nut);
    void doTightenLug(iphonePitTasks* nut);
    void doWrongTool(iphonePitTasks* nut);
    void doMoveJackToPoint(iphonePitTasks* jack, const tvo::Vec2& prev, const tvo::Vec2& cur, const tvo::Vec2& target);
    void doMoveNewTire(iphonePitTasks* tire, const tvo::Vec2& target);
    void doMoveGasToPoint(iphonePitTasks* can, const tvo::Vec2& target);
    void fillGas(float dt);
    // Called by the car layer when the jack has lifted the car fully.
    void jackCompleteLift();

    // ---- timing, end of the stop, records ----
    void timeStats(float dt);
    void displayResults();
    void doCheckingScores() override;
    void checkScores();
    void addCarToArray(const std::string& pictureFile) override;
    const std::vector<std::string>& unlockedCarPictures() const override { return m_unlockedCarPictures; }
    // The results screen's slots: total, right, left, tires, jack, fuel, reaction.
    float resultsTime(int slot) const override;
    void watchReplay() override;

    // ---- trouble makers ----
    void showBrakeDust();
    void obstacleDropJack(float delay);
    void showWindShieldLayer();
    void doMoveWiperToPoint(iphonePitTasks* wiper, const tvo::Vec2& target);

    // ---- tutorial ----
    void setTutorialStep(int step, const char* picture);
    void showTutorialEnd();
    void checkTutorial(const tvo::Vec2& p, bool ended);
    // True when the tutorial forbids touching this object now.
    // The tutorial card on screen stays up for a touch beginning at p (the touch only ends there).
    bool promptKeepsTouch(const tvo::Vec2& p) const;
    bool tutorialForbids(const iphonePitTasks* task) const;

    // ---- pause overlay hooks ----
    // Opens the overlay (pauses the engine, silences effects, pauses the music).
    void pauseGame();
    // Continue: the overlay has removed itself; resumes the engine and the music.
    void resumeFromPause();
    // Retry: a new stop of the same game type replaces this scene directly.
    void retryFromPause();
    // Quit: single-player back to the hub; online the round is written with 30.0 s first.
    void quitFromPause();

    // ---- the stop's proof and its replay (iphoneInGameProof.cpp) ----
    // The version of the rules a proof is replayed under; a change that can change a stop's times
    // moves it.
    static constexpr uint32_t kRulesVersion = 1;
    // How a stop ended: "finished", "timed_out", "quit"; "" while it runs.
    static constexpr const char* kOutcomeFinished = "finished";
    static constexpr const char* kOutcomeTimedOut = "timed_out";
    static constexpr const char* kOutcomeQuit = "quit";
    // The texts a round writes into the match document ("%f" of the total, the loose nuts, the
    // six section times "%f" joined by ";"), as the stop has them now.
    struct RoundTexts {
        std::string total, looseNuts, detail;
    };
    // A normal stop seeded by the proof's header that takes no touches but the proof's: for the
    // referee and the tests (`watching` false), or for a player looking on (a tap skips to the end).
    static tvo::Scene* replayScene(const tvo::proof::Proof& proof, bool watching);
    // The proof of the last stop that ended while recording (empty before one has).
    static const tvo::proof::Proof& lastProof();
    static bool hasLastProof();
    bool isReplay() const;
    bool isWatching() const;
    // A replay has handed the stop every event of its proof.
    bool replayInputDone() const;
    const tvo::proof::Proof& proofLog() const;
    const std::string& outcome() const { return m_outcome; }
    RoundTexts roundTexts() const;

    // ---- queries used by the overlays, the bot and tests ----
    bool isOnline() const;
    bool isPaused() const;
    tvo::Vec2 fillerPoint() const;
    tvo::Vec2 hubPoint() const;
    iphonePitTasks* findTask(eiPitTaskType type, int tag = -1) const;
    std::vector<iphonePitTasks*> tasksOfType(eiPitTaskType type) const;

    // ---- fields ----
    eiPitGameType gameType = kGameNormal;
    float totalTime = -1, rightSideTime = -1, leftSideTime = -1, reactionTime = -1, jackTime = -1, tiresTime = -1,
          fuelTime = -1;
    bool bWindshieldClean = true;
    tvo::Sprite* tutorialPrompt = nullptr;
    tvo::Sprite* tutorialExit = nullptr;
    int tutorialStep = 0;
    iphoneCarLayer* carLayer = nullptr;
    iphoneHudLayer* hudLayer = nullptr;
    std::vector<tvo::RefPtr<iphonePitTasks>> tasks;
    iphoneWindshieldLayer* windshieldLayer = nullptr;
    tvo::Size winSize;
    tvo::Sprite* background = nullptr;
    tvo::Layer* resultsLayer = nullptr;
    bool bPouring = false;
    bool bLeftSide = false;
    int cansDone = 0;
    float pourTimer = 0;
    bool bTireFree = false;
    bool bPitStarted = false;
    bool bFirstTouch = false;
    bool bTiresTiming = false, bFuelTiming = false, bJackTiming = false;
    bool bJackDropped = false;
    tvo::Sprite* loosenButton = nullptr;
    tvo::Sprite* tightenButton = nullptr;
    tvo::Sprite* airGun = nullptr;
    bool bTightenMode = false;
    tvo::Sprite* switchGunHint = nullptr;
    int fuelPercent = 0;
    int wrongToolCount = 0;
    tvo::Sprite* countdownSprite = nullptr;
    bool bTutorial = false;
    bool bTutorialExitShown = false;
    int looseNuts = 0;
    tvo::Layer* pauseLayer = nullptr;
    bool bMistakeMade = false;
    bool bTimedOut = false;

    // True once the stop has ended (results, hub or the tutorial's final screen follow).
    bool hasEnded() const { return m_ended; }

    // ---- what the screen shows to guide the player (drawn only; no rule depends on it) ----
    // The outline of the gas can where it pours, shown while a finger holds the can.
    tvo::Sprite* gasTarget = nullptr;
    // A glow behind the air-gun button of the mode the next nut job needs, while the gun is in
    // the other mode.
    tvo::Sprite* gunModeGlow = nullptr;
    // The jack's pump body on the ground and its lifting post under the car's sill, so the car
    // stands on the jack while it is lifted.
    tvo::Sprite* jackBase = nullptr;
    tvo::Sprite* jackSaddle = nullptr;
    // The mode the next nut job needs: 1 tighten, 0 loosen, -1 none (no nut job is next).
    int neededGunMode() const;

private:
    void initHints();
    void updateHints(float dt);
    void showGunControls(bool visible);
    void placeNutsOnWheel();
    void writeOnlineRound();
    void addTroubleSign(const tvo::Vec2& position);
    void removeTaggedChildren(int tag);
    void iphonePitSoundStopAll();

    // The proof: started when the stop is built; takeTouches records (or, in a replay, lets
    // through only the proof's own touches; a player's tap while watching skips to the end).
    void startProof();
    bool takeTouches(tvo::proof::EventType type, const std::vector<tvo::Touch*>& touches);
    void recordProofEvent(tvo::proof::EventType type);
    // The stop has ended: keeps a recorded proof, or ends a replay (no records, no round written).
    void endProof(const char* outcome);
    void skipReplay();
    // Watching: the round's times over the stop, and a tap goes back to the hub.
    void showReplayEnd();

    // Fingers whose touch only hid the tutorial prompt: the rest of such a touch does nothing.
    bool isSwallowed(int touchId) const;
    void forgetSwallowed(int touchId);
    // Lets go of everything the finger holds (a cancelled finger, or one lifted while paused).
    void releaseTouch(int touchId);
    // Fingers lifted while the engine was paused: released before the stop reacts to anything
    // else once it runs again, so that a new finger with a reused id starts clean.
    void releaseLostTouches();

    std::vector<std::string> m_unlockedCarPictures;
    std::vector<int> m_swallowedTouches;
    std::vector<int> m_lostTouches;
    // The jack-drop trouble maker has fired and the car falls off the jack shortly.
    bool m_jackDropPending = false;
    float m_hintClock = 0;
    // Seconds the tutorial card on screen has been up, and the job the card before it named: a
    // finger still busy with that job (pumping on after the car is up) must not sweep the new
    // card away unread.
    float m_promptAge = 0;
    int m_previousTutorialStep = -1;
    bool m_scoresChecked = false;
    bool m_ended = false;
    std::unique_ptr<iphoneStopProof> m_proof;
    std::string m_outcome;
    // A replay sets whether the rules are the online ones; -1 reads "multiplayer_mode".
    int m_onlineRules = -1;
};
