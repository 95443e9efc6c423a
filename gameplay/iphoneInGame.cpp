// Building the pit stop, its start, the drop-jack rule, the drops and the turn.
#include "gameplay/iphoneInGame.h"

#include <cstdio>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneStopProof.h"
#include "gameplay/iphoneWindshieldLayer.h"
#include "platform/Services.h"
#include "state/GameMusic.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

// The nuts are children of this layer, not of the car, so doDropJack moves them itself when the
// car comes down.
constexpr float kNutDropPoints = 25.0f;
constexpr float kNutDropSeconds = 0.75f;

// The five nuts around the hub centre C, nut 0 in the middle.
const Vec2 kNutOffsets[5] = {Vec2(0, 0), Vec2(-32, -20), Vec2(-19.5f, -58), Vec2(20, -58), Vec2(32.5f, -19.5f)};

void setPicture(Sprite* sprite, const char* file) { sprite->setTexture(TextureCache::getInstance()->addImage(file)); }

}  // namespace

// ---- entry points ----

Scene* iphoneInGame::scene() { return scene(kGameNormal); }

Scene* iphoneInGame::tutorial() { return scene(kGameTutorial); }

// Any type other than kGameTutorial becomes a normal stop. initTasks runs after create because it
// places the tasks by the car and windshield layers that init builds. The type sets only gameType;
// bTutorial, which decides on the prompts, is read in initUI from the shared settings object.
Scene* iphoneInGame::scene(int type) {
    Scene* scene = Scene::create();
    iphoneInGame* layer = iphoneInGame::create();
    if (!scene || !layer) return scene;
    layer->gameType = type == kGameTutorial ? kGameTutorial : kGameNormal;
    layer->initTasks();
    scene->addChild(layer);
    return scene;
}

iphoneInGame* iphoneInGame::create() { return createAutoreleased<iphoneInGame>(); }

iphoneInGame::~iphoneInGame() = default;  // the proof (iphoneStopProof) is complete here

bool iphoneInGame::init() {
    if (!Layer::init()) return false;
    winSize = Director::getInstance()->getWinSize();
    iphonePitSoundStopAll();
    startProof();  // before the trouble makers armed for this stop are taken

    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // The armed windshield is used up here: the shared flag is cleared so that it dirties one stop
    // only, and bWindshieldClean carries it on. initTasks reads that field later to decide whether
    // the wiper counts as a job.
    if (shared->bTearOffActive) {
        shared->bTearOffActive = false;
        bWindshieldClean = false;
        log("**********************************windshield active");
    }
    initUI();
    schedule([this](float dt) { updateLoop(dt); }, "updateLoop");

    if (isReplay()) return true;  // a replay is no stop made
    platform::Analytics* analytics = platform::services().analytics;
    analytics->logEvent("Riv Uvazs Made");
    char event[64];
    std::snprintf(event, sizeof event, "Riv Uvazs Made by Car %d", shared->nCarType);
    analytics->logEvent(event);
    return true;
}

// The order matters: the gun controls are placed from the pause button, so the heads-up display
// must exist before them, and initTasks later needs the car and windshield layers made here.
void iphoneInGame::initUI() {
    background = Sprite::create("iphone-gameplayBG1@2x.jpg");
    background->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    addChild(background, 0);

    carLayer = iphoneCarLayer::create();
    addChild(carLayer, 0);
    hudLayer = iphoneHudLayer::create();
    hudLayer->setPosition(0, 0);
    addChild(hudLayer, 1);

    const float pauseX = hudLayer->pauseButton->getPositionX();
    airGun = Sprite::create("iphoneAirGun.png");
    airGun->setPosition(pauseX + airGun->getContentSize().width, airGun->getContentSize().height * 0.5f);
    addChild(airGun, 2);
    loosenButton = Sprite::create("iphoneLoosenOn.png");
    const Size loosen = loosenButton->getContentSize();
    loosenButton->setPosition(pauseX + loosen.width / 1.18f, loosen.height / 1.5f);
    addChild(loosenButton, 2);
    tightenButton = Sprite::create("iphoneTightenOff.png");
    tightenButton->setPosition(loosenButton->getPositionX() + loosen.width * 0.5f +
                                   tightenButton->getContentSize().width / 2.5f,
                               loosenButton->getPositionY());
    addChild(tightenButton, 2);
    // The gauge and gun controls stay hidden until startGame shows them.
    hudLayer->setGasDisplayVisible(false);
    showGunControls(false);

    switchGunHint = Sprite::create("iphoneSwitchGun.png");
    switchGunHint->setPosition(airGun->getPositionX(),
                               airGun->getPositionY() + switchGunHint->getContentSize().height * 0.5f);
    switchGunHint->setVisible(false);
    addChild(switchGunHint, 2);

    bTutorial = ZUV_SharedClass::sharedInstance()->bTutorialMode;
    bTutorialExitShown = false;
    if (bTutorial) {
        tutorialPrompt = Sprite::create("iphoneTutorialStart.png");
        tutorialPrompt->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
        addChild(tutorialPrompt, 10);
        hudLayer->timerLabel->setString("tutorial");
    } else {
        countdownSprite = Sprite::create("iphoneGetReady.png");
        const Size size = countdownSprite->getContentSize();
        countdownSprite->setPosition(winSize.width - size.width / 1.8f, winSize.height - size.height / 1.8f);
        addChild(countdownSprite, 1);
        hudLayer->timerLabel->setString("  00.000");
        // Five pictures of one second each, so the countdown lasts 5 s. At the end the sprite is
        // hidden, not removed, because startGame uses it again for the go picture.
        Animation* countdown = Animation::create({}, 1.0f);
        for (const char* file : {"iphoneGetReady.png", "iphoneCountdown5.png", "iphoneCountdown4.png",
                                 "iphoneCountdown3.png", "iphoneCountdown2.png"})
            countdown->addSpriteFrameWithFile(file);
        countdownSprite->runAction(
            Sequence::create({Animate::create(countdown), CallFunc::create([this] { hideCountdown(); })}));
    }

    initHints();

    windshieldLayer = iphoneWindshieldLayer::create();
    windshieldLayer->setVisible(false);
    addChild(windshieldLayer, 0);
}

void iphoneInGame::initTasks() {
    // The wheel's position anchors the nuts and the new tire, so their places follow the car's
    // geometry.
    const Vec2 tire = carLayer->getRightTirePosition();
    auto add = [this](eiPitTaskType type, const Vec2& position, int z, int tag) {
        iphonePitTasks* task = iphonePitTasks::create(type);
        task->setPosition(position);
        // homePos keeps the resting place apart from the current position; placeNutsOnWheel and
        // doFlipAllObjects work from it.
        task->homePos = position;
        addChild(task, z, tag);
        tasks.push_back(task);
        return task;
    };

    // This object only supplies the picture's size for the position; the jack in play is the one
    // add creates. The drop button and the new tire are measured the same way.
    iphonePitTasks* jack = iphonePitTasks::create(kTaskJack);
    add(kTaskJack, Vec2(winSize.width - jack->getContentSize().width / 2.3f, winSize.height * 0.5f), 0, -1);
    iphonePitTasks* drop = iphonePitTasks::create(kTaskDropJack);
    const Size dropSize = drop->getContentSize();
    add(kTaskDropJack, Vec2(winSize.width - dropSize.width / 2.15f, dropSize.height * 0.5f), 1, -1);
    const Vec2 centre(tire.x, tire.y + 30);
    // The tag is the nut's index into kNutOffsets, which doFlipAllObjects needs to put each nut
    // back in its own place on the other side.
    for (int i = 0; i < 5; ++i) add(kTaskLugNut, centre + kNutOffsets[i], 0, i);
    iphonePitTasks* newTire = iphonePitTasks::create(kTaskNewTire);
    iphonePitTasks* fitted = add(kTaskNewTire, Vec2(tire.x - newTire->getContentSize().width * 1.25f, tire.y + 20), 0,
                                 -1);
    // Fully transparent as well as hidden, so making the new tire visible is not enough to see it.
    fitted->setOpacity(0);
    // Above the heads-up display: a can carried to the left-side filler passes the fuel gauge.
    add(kTaskGasCan, Vec2(winSize.width * 0.5f, winSize.height), kGasCanZ, -1);

    iphonePitTasks* wiper = iphonePitTasks::create(kTaskWiper);
    wiper->setPosition(windshieldLayer->wiperStart());
    wiper->homePos = wiper->getPosition();
    windshieldLayer->addChild(wiper, iphoneWindshieldLayer::kWiperTag, iphoneWindshieldLayer::kWiperTag);
    windshieldLayer->wiper = wiper;
    // The wiper always exists in the windshield layer, but it joins the task list only when the
    // glass is dirty. With clean glass there are 8 jobs besides the drop button (jack, five nuts,
    // tire, can); with dirty glass there are 9, and the drop-jack rule counts them.
    if (!bWindshieldClean) tasks.push_back(wiper);
    for (iphonePitTasks* task : tasks) task->setVisible(false);
}

// ---- the stop ----

void iphoneInGame::startGame() {
    showBrakeDust();
    // A tutorial resets only four clocks; the jack, tire and fuel times keep the value they had,
    // which starts at -1.
    if (gameType == kGameTutorial) {
        totalTime = rightSideTime = leftSideTime = reactionTime = 0;
    } else {
        totalTime = rightSideTime = leftSideTime = reactionTime = jackTime = tiresTime = fuelTime = 0;
    }
    hudLayer->setGasDisplayVisible(true);
    showGunControls(true);
    for (iphonePitTasks* task : tasks) {
        // The new tire and the drop button stay hidden at the start; the button comes up only when
        // checkToFlipOrShowDropJack allows it.
        if (task->taskType != kTaskNewTire && task->taskType != kTaskDropJack) task->setVisible(true);
    }
    if (bTutorial) {
        tutorialStep = 0;
        setTutorialStep(0, "iphoneTutorialGas.png");
    }
    if (countdownSprite) {
        // The countdown ended while the car drove in; the moment the clock starts is marked.
        setPicture(countdownSprite, "iphoneCountdownGo.png");
        countdownSprite->setVisible(true);
        countdownSprite->runAction(
            Sequence::create({DelayTime::create(0.8f), CallFunc::create([this] { hideCountdown(); })}));
    }
    // Comes last, once everything is on screen; until this flag is set the ordinary rules do not
    // show the drop button.
    setPitStart();
}

void iphoneInGame::setPitStart() { bPitStarted = true; }

void iphoneInGame::hideCountdown() {
    // A tutorial has no countdown sprite, hence the null test. This runs after the countdown and
    // again after the go picture.
    if (countdownSprite) countdownSprite->setVisible(false);
}

void iphoneInGame::updateLoop(float dt) {
    // The loop only runs while the engine is not paused, so an overlay seen here has closed.
    pauseLayer = nullptr;
    // Lost touches are released before the clocks and the fuel move on, so nothing in this frame
    // acts for a finger that is already gone.
    releaseLostTouches();
    timeStats(dt);
    fillGas(dt);
    updateHints(dt);
}

void iphoneInGame::checkIfJackAndLugComplete() {
    int count = 0;
    for (iphonePitTasks* task : tasks) {
        if ((task->taskType == kTaskJack || task->taskType == kTaskLugNut) && task->isDone()) ++count;
    }
    // Five of the six jobs done during step 2 brings up the jack card; the step number keeps the
    // card from being set again on later calls.
    if (bTutorial && count == 5 && tutorialStep == 2) setTutorialStep(1, "iphoneTutorialJack.png");
    // While the jack-drop trouble maker is about to fire the car still looks lifted, but it is
    // going down: the old wheel stays on until the jack has lifted it again.
    if (count == 6 && !bTireFree && !m_jackDropPending) {
        // The flag makes the fade run once per side; doFlipAllObjects clears it for the second
        // wheel.
        bTireFree = true;
        wrongToolCount = 0;
        carLayer->tireSprite->runAction(FadeOut::create(0.5f));
    }
}

// Only ever shows the drop button; it neither hides it nor turns the car. One pass over the tasks
// takes three counts, and the tests below read them in order, from the strictest rule for the left
// side to the loosest one for online play.
void iphoneInGame::checkToFlipOrShowDropJack() {
    int notDone = 0;       // A: everything but the drop-jack button
    int wheelNotDone = 0;  // B: jack, lug nuts, new tire
    int fuelAndTire = 0;   // G
    // Ends up as the last unfinished job in list order. It is read only when notDone is 1, so it
    // is then that single job and not null.
    iphonePitTasks* lastLeft = nullptr;
    iphonePitTasks* dropButton = nullptr;
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskDropJack) {
            dropButton = task;
            continue;
        }
        const bool done = task->isDone();
        if (!done) {
            ++notDone;
            lastLeft = task;
        }
        const bool wheelJob = task->taskType == kTaskJack || task->taskType == kTaskLugNut ||
                              task->taskType == kTaskNewTire;
        if (wheelJob && !done) ++wheelNotDone;
        // A can that is still pouring has not finished: both cans must have poured.
        if (task->taskType == kTaskGasCan && done && !bPouring) ++fuelAndTire;
        if (task->taskType == kTaskNewTire && done) ++fuelAndTire;
    }
    log(" time to show jack drop: %d", fuelAndTire);
    if (!dropButton) return;

    // Once the jack is down on this side the button has done its job: a loose nut tightened
    // while the car waits for the wiper must not bring it back.
    // Only the wiper left: the gas counts only once both cans have poured, not while the second
    // one still pours (it is marked done as soon as it reaches the filler).
    if (notDone == 1 && bLeftSide && !bWindshieldClean && !bJackDropped && lastLeft->taskType == kTaskWiper &&
        !bPouring && cansDone >= 2)
        dropButton->setVisible(true);
    // On the left side every job must be done, fuel included, because the car leaves after this
    // drop.
    if (notDone == 0 && bLeftSide && !bPouring && !bJackDropped) {
        if (bPitStarted) dropButton->setVisible(true);
        return;
    }
    // On the right side only the jack, the five nuts and the new tire count. If the can is the one
    // job open, notDone is 1 but wheelNotDone is 0, and the button comes up: fueling may go on
    // after the turn.
    if (wheelNotDone == 0 && !bLeftSide && !bJackDropped) {
        if (bPitStarted) {
            dropButton->setVisible(true);
            if (bTutorial && tutorialStep != 5) setTutorialStep(4, "iphoneTutorialDrop.png");
        }
        return;
    }
    // Online, a finished can plus a fitted tire gives 2 and is enough, even with nuts still loose.
    // doDropJack then counts those nuts.
    if (isOnline() && fuelAndTire == 2 && !bJackDropped) dropButton->setVisible(true);
}

// Lowers the car on the current side. The right side keeps its objects for the turn, while the
// left side ends the wheel work and brings up the windshield layer.
void iphoneInGame::doDropJack() {
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskLugNut && !task->isDone()) {
            // Adds to the total instead of starting over, so both sides count: two loose nuts on
            // the right and one on the left make 3.
            ++looseNuts;
            log("nug not kept loose : %d", looseNuts);
        }
    }
    // Keeps checkToFlipOrShowDropJack from bringing the button back for this side;
    // doFlipAllObjects clears it for the next.
    bJackDropped = true;
    if (!bLeftSide) {
        wrongToolCount = 0;
        for (iphonePitTasks* task : tasks) {
            if (task->taskType == kTaskLugNut)
                task->runAction(EaseBounceOut::create(MoveBy::create(kNutDropSeconds, Vec2(0, -kNutDropPoints))));
        }
        if (bTutorial && tutorialStep != 5) setTutorialStep(5, "iphoneTutorialOther.png");
        carLayer->dropCar(false);
        return;
    }
    carLayer->dropCar(true);
    showWindShieldLayer();
    // With dirty glass the stop stays started, so the wiper can still be used after the car is
    // down.
    if (bWindshieldClean) bPitStarted = false;
    // Here the nuts also fade once they have landed, 0.79 s in all, since no further side will use
    // them; on the right side they stay visible.
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskLugNut)
            task->runAction(
                Sequence::create({EaseBounceOut::create(MoveBy::create(kNutDropSeconds, Vec2(0, -kNutDropPoints))),
                                  FadeOut::create(0.04f)}));
    }
}

// Turns the existing task objects over to the left side instead of making new ones. It must run
// once per stop: the wheel is moved by a relative 40 points, so a second call would shift it
// again.
void iphoneInGame::doFlipAllObjects() {
    removeTaggedChildren(kBrakeDustTag);
    removeTaggedChildren(kTroubleSignTag);
    bTireFree = false;
    bLeftSide = true;
    bTiresTiming = false;

    Sprite* wheel = carLayer->tireSprite;
    setPicture(wheel, "iphoneTire.png");
    wheel->setPositionX(wheel->getPositionX() + 40);

    const Vec2 flipped = carLayer->getFlippedTirePosition();
    const Vec2 centre(flipped.x, flipped.y + 30);
    for (iphonePitTasks* task : tasks) {
        // Every object is mirrored first, and the can, the jack and the drop button, which must
        // not be mirrored, are set back in their cases.
        task->setFlipX(true);
        switch (task->taskType) {
            case kTaskGasCan: task->setFlipX(false); break;
            case kTaskJack:
                task->setFlipX(false);
                task->taskState = iphonePitTasks::kStateIdle;
                // Actions stop before the opacity is restored, or a fade still running would
                // overwrite it. The home position mirrors the right side's: width / 2.3 in from
                // the left edge instead of the right.
                task->stopAllActions();
                setPicture(task, "iphoneLeftSideJack.png");
                task->homePos = Vec2(task->getContentSize().width / 2.3f, winSize.height * 0.5f);
                task->setOpacity(255);
                break;
            case kTaskLugNut: {
                setPicture(task, "iphoneYellowNut.png");
                task->taskState = iphonePitTasks::kStateActive;
                // Also ends a drop still in progress, which would otherwise go on moving the nut
                // after it is placed below.
                task->stopAllActions();
                task->setOpacity(255);
                // A tag outside 0 to 4 falls back to the centre nut, so the table is never read
                // out of bounds. Tag 3, for example, lands 20 right of and 58 below the centre.
                const int index = task->getTag() >= 0 && task->getTag() < 5 ? task->getTag() : 0;
                task->homePos = centre + kNutOffsets[index];
                task->setPosition(task->homePos);
                break;
            }
            case kTaskNewTire:
                // The new tire now waits to the right of the hub; on the first side it waited to
                // the left.
                task->homePos = Vec2(flipped.x + task->getContentSize().width * 1.15f, flipped.y + 20);
                task->taskState = iphonePitTasks::kStateActive;
                task->setVisible(false);
                break;
            case kTaskDropJack: task->setFlipX(false); break;
            case kTaskWiper: break;
        }
    }
    setPicture(background, "iphone-gameplayBG@2x.jpg");
    bJackDropped = false;
    // Must follow the loop, which gives the jack and the new tire only a new homePos and does not
    // move them.
    resetAllTasksPosition();
}

// ---- helpers ----

bool iphoneInGame::isOnline() const {
    // A replay fixes the rules itself, so the setting stored on this device cannot change its
    // outcome. Otherwise the setting is read anew on each call.
    if (m_onlineRules >= 0) return m_onlineRules == 1;
    return UserDefault::getInstance()->getBoolForKey(SettingsKeys::kMultiplayerMode, false);
}

bool iphoneInGame::isPaused() const { return Director::getInstance()->isPaused(); }

Vec2 iphoneInGame::fillerPoint() const {
    // The point rises with the car: at a lift of 30 the right-side filler is at (87, 330) and the
    // left-side one at (489, 329).
    const float lift = carLayer->getLiftValueOfCar();
    // Low enough that the filler cap under the can's nozzle (30 left of and 64 below the can's
    // centre) stays in the window below the fuel gauge, even with the car lifted.
    return bLeftSide ? Vec2(489, lift + 299) : Vec2(87, lift + 300);
}

Vec2 iphoneInGame::hubPoint() const {
    return bLeftSide ? carLayer->getFlippedTirePosition() : carLayer->getRightTirePosition();
}

// Returns the first match in list order; a negative tag matches any object of the type. The result
// is null when there is none, as for the wiper when the glass started clean, so callers must check
// it.
iphonePitTasks* iphoneInGame::findTask(eiPitTaskType type, int tag) const {
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == type && (tag < 0 || task->getTag() == tag)) return task;
    }
    return nullptr;
}

// Keeps the order of the task list, so the nuts come back as 0 to 4; an empty list means no such
// task.
std::vector<iphonePitTasks*> iphoneInGame::tasksOfType(eiPitTaskType type) const {
    std::vector<iphonePitTasks*> found;
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == type) found.push_back(task);
    }
    return found;
}

void iphoneInGame::showGunControls(bool visible) {
    airGun->setVisible(visible);
    loosenButton->setVisible(visible);
    tightenButton->setVisible(visible);
}

// Works from homePos rather than the current position, so repeated calls do not add up: a nut at
// home height 100 with a lift of 30 is at 130 however often this runs.
void iphoneInGame::placeNutsOnWheel() {
    const float lift = carLayer->getLiftValueOfTire();
    for (iphonePitTasks* task : tasks) {
        if (task->taskType == kTaskLugNut) task->setPosition(task->homePos.x, task->homePos.y + lift);
    }
}

// Several pictures can share one tag, so removal repeats until no child with it is found.
void iphoneInGame::removeTaggedChildren(int tag) {
    while (getChildByTag(tag)) removeChildByTag(tag, true);
}

// init calls this first, so music and effects left from the screen before do not play on into the
// stop.
void iphoneInGame::iphonePitSoundStopAll() {
    GameMusic::stop();
    platform::services().audio->stopAllEffects();
}
