/*
 * Shows the car of a pit stop and moves it from arrival to departure with timed actions. Setup
 * builds the body and wheel sprites, starts the drive-in, and ends that by starting the parent pit
 * stop's game. Calls to carLift then raise the car in steps; dropping it on the first side leads
 * to flipCar, which mirrors the sprites for the second side, and dropping it there can lead to
 * carExit and the results. Heights are measured from restHeight(), and the parent is told of
 * progress only when it is an iphoneInGame.
 */
#include "gameplay/iphoneCarLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitSound.h"
#include "gameplay/iphonePitTasks.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

constexpr float kDropSeconds = 0.75f;
// The body rises this far before the wheel follows, so a lifted wheel ends up lower relative to
// the body than it was at rest.
constexpr float kWheelLeavesGround = 7.5f;
// Largest rise of one carLift call, reached at a fraction of 1.
constexpr float kStepPoints = 10.0f;
// Turns the spinning wheel's steel rim into the new tire's gold.
constexpr Color3B kNewTireTint{255, 225, 115};

// Cars whose art ships with the game; every other car uses downloaded art.
bool hasBuiltInArt(int car) { return car == 0 || car == 4 || car == 18 || car == 22 || car == 26; }

// The format must take exactly one int; a result longer than 63 characters is cut. With 18,
// "FrontRightCar%d.png" gives "FrontRightCar18.png".
std::string numbered(const char* format, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

}  // namespace

iphoneCarLayer* iphoneCarLayer::create() { return createAutoreleased<iphoneCarLayer>(); }

iphoneCarLayer::~iphoneCarLayer() = default;

// Null while the layer has no parent or sits under another kind of node, as during init, so the
// parent is looked up at each use and tested.
iphoneInGame* iphoneCarLayer::pitStop() const { return dynamic_cast<iphoneInGame*>(getParent()); }

// Needs tireSprite to exist. A wheel picture 46 points high rests 20 points below restHeight().
float iphoneCarLayer::tireRestY() const { return restHeight() - tireSprite->getContentSize().height / 2.3f; }

bool iphoneCarLayer::init() {
    if (!Layer::init()) return false;
    winSize = Director::getInstance()->getWinSize();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    m_tutorialArt = shared->bTutorialMode;
    // The tutorial uses car 0 whatever car is selected.
    const int car = m_tutorialArt ? 0 : shared->nCarType;
    m_smallOffset = m_tutorialArt || car == 0;

    if (hasBuiltInArt(car)) {
        m_frontFile = numbered("FrontRightCar%d.png", car);
        m_rearRightFile = numbered("RearRightCar%d.png", car);
        m_rearLeftFile = numbered("RearLeftCar%d.png", car);
    } else {
        // Settings hold the picture file names per car number, with a default name for a car that
        // has no entry.
        UserDefault* settings = UserDefault::getInstance();
        m_frontFile = settings->getStringForKey(SettingsKeys::settingsKey(SettingsKeys::kFrontRightCarFmt, car).c_str(),
                                                SettingsKeys::kFrontRightCarDefault);
        m_rearRightFile = settings->getStringForKey(
            SettingsKeys::settingsKey(SettingsKeys::kRearRightCarFmt, car).c_str(), SettingsKeys::kRearRightCarDefault);
        m_rearLeftFile = settings->getStringForKey(
            SettingsKeys::settingsKey(SettingsKeys::kRearLeftCarFmt, car).c_str(), SettingsKeys::kRearLeftCarDefault);
    }

    const float rest = restHeight();
    frontSprite = Sprite::create(m_frontFile);
    frontSprite->setPosition(0, rest);
    addChild(frontSprite);
    rearSprite = Sprite::create(m_rearRightFile);
    const float frontWidth = frontSprite->getContentSize().width;
    // Half of each width puts the rear part directly behind the front: widths of 400 and 300 give
    // x = -350.
    rearSprite->setPosition(-frontWidth * 0.5f - rearSprite->getContentSize().width * 0.5f, rest);
    addChild(rearSprite);
    tireSprite = Sprite::create("iphoneTireSpinning.png");
    tireSprite->setPosition(rearSprite->getPositionX() + 28 - tireOffset(), tireRestY());
    addChild(tireSprite);

    if (!m_tutorialArt) {
        // Loaded ahead so that flipCar only has to swap textures; the tutorial loads its own
        // picture at the flip instead.
        leftRearTexture = TextureCache::getInstance()->addImage(m_rearLeftFile);
    }
    setPosition(-kParkOffset - frontWidth, 0);
    carEntry();
    return true;
}

// The drive-in waits 5 s and lasts 1.25 s, so the car stands at 6.25 s. The second sequence must
// keep step with it: the still wheel picture appears at 6.125 s, just before the stop, and play
// begins at 6.125 + 0.125 = 6.25 s. A change to one duration needs the others changed too.
void iphoneCarLayer::carEntry() {
    const float frontWidth = frontSprite->getContentSize().width;
    runAction(Sequence::create(
        {DelayTime::create(5.0f),
         EaseIn::create(MoveTo::create(1.25f, Vec2(kParkOffset - frontWidth, getPositionY())), 0.3f)}));
    runAction(Sequence::create({DelayTime::create(6.125f), CallFunc::create([this] { switchCarTire(); }),
                                DelayTime::create(0.125f), CallFunc::create([this] { playCarIdle(); })}));
    // 7200 degrees are 20 full turns, over the same delay and time as the drive-in.
    tireSprite->runAction(
        Sequence::create({DelayTime::create(5.0f), EaseIn::create(RotateBy::create(1.25f, 7200.0f), 0.3f)}));
    stoppedTireTexture = TextureCache::getInstance()->addImage("iphoneTire.png");
    playCarEntry();
}

void iphoneCarLayer::playCarEntry() { iphonePitSound::playEffect("1-Car-Enters-Sits.mp3"); }

void iphoneCarLayer::switchCarTire() {
    if (stoppedTireTexture) tireSprite->setTexture(stoppedTireTexture);
}

void iphoneCarLayer::playCarIdle() {
    if (iphoneInGame* game = pitStop()) {
        game->setTouchEnabled(true);
        game->startGame();
    }
    iphonePitSound::playMusic("Loop-Car-Sitting.mp3", true);
}

// Raises the car by up to 10 points and reports to the pit stop once full height is reached.
// Fractions above 1 count as 1; negative ones are not clamped.
void iphoneCarLayer::carLift(float fraction) {
    const float step = std::min(fraction, 1.0f) * kStepPoints;
    const float rest = restHeight();
    rearSprite->setPositionY(rearSprite->getPositionY() + step);
    frontSprite->setPositionY(frontSprite->getPositionY() + step);
    const float rearY = rearSprite->getPositionY();
    // Tested after the body has moved. With steps of 5, the first leaves the body at 5 and the
    // wheel down; the second brings the body to 10 and lifts the wheel by 5. A step that
    // overshoots full lift leaves the wheel where it is.
    if (rearY > rest + kWheelLeavesGround && rearY <= rest + kFullLift)
        tireSprite->setPositionY(tireSprite->getPositionY() + step);
    if (rearY >= rest + kFullLift) {
        // Removes any overshoot, so both body parts stand at exactly the same height when the pit
        // stop is told.
        rearSprite->setPositionY(rest + kFullLift);
        frontSprite->setPositionY(rest + kFullLift);
        if (iphoneInGame* game = pitStop()) game->jackCompleteLift();
    }
}

float iphoneCarLayer::getLiftValueOfCar() const { return rearSprite->getPositionY() - restHeight(); }

float iphoneCarLayer::getLiftValueOfTire() const { return tireSprite->getPositionY() - tireRestY(); }

// Adds the layer's parked x from carEntry, not its current one, so the result fits the parent's
// coordinates only while the car is parked before the flip.
Vec2 iphoneCarLayer::getRightTirePosition() const {
    return Vec2(tireSprite->getPositionX() + kParkOffset - frontSprite->getContentSize().width,
                tireSprite->getPositionY() + 1.5f);
}

// Counterpart for the second side: the offset is the layer x that flipCar sets.
Vec2 iphoneCarLayer::getFlippedTirePosition() const {
    return Vec2(tireSprite->getPositionX() - frontSprite->getContentSize().width / 1.9f,
                tireSprite->getPositionY() + 1.5f);
}

// On the first side the car lands after 0.75 s and flips 0.5 s later. On the left side it drives
// off on landing if the windshield is clean or there is no pit stop to ask.
void iphoneCarLayer::dropCar(bool leftSide) {
    const float rest = restHeight();
    auto fall = [](Node* node, float y) {
        return EaseBounceOut::create(MoveTo::create(kDropSeconds, Vec2(node->getPositionX(), y)));
    };
    rearSprite->runAction(fall(rearSprite, rest));
    tireSprite->runAction(fall(tireSprite, tireRestY()));
    if (!leftSide) {
        frontSprite->runAction(Sequence::create(
            {fall(frontSprite, rest), DelayTime::create(0.5f), CallFunc::create([this] { flipCar(); })}));
        return;
    }
    iphoneInGame* game = pitStop();
    if (!game || game->bWindshieldClean) {
        frontSprite->runAction(Sequence::create({fall(frontSprite, rest), CallFunc::create([this] { carExit(); })}));
    } else {
        // The car waits on the ground until the windshield is wiped.
        frontSprite->runAction(fall(frontSprite, rest));
    }
}

// Lets the car fall back without flipping or leaving, and brings the jack task back so the car can
// be lifted again.
void iphoneCarLayer::dropJack() {
    const float rest = restHeight();
    auto fall = [](Node* node, float y) {
        return EaseBounceOut::create(MoveTo::create(kDropSeconds, Vec2(node->getPositionX(), y)));
    };
    rearSprite->runAction(fall(rearSprite, rest));
    frontSprite->runAction(fall(frontSprite, rest));
    tireSprite->runAction(fall(tireSprite, tireRestY()));
    iphoneInGame* game = pitStop();
    if (!game) return;
    for (iphonePitTasks* task : game->tasks) {
        // The nuts move by a fixed 25 points from wherever they are, while the car parts fall to
        // absolute rest heights.
        if (task->taskType == kTaskLugNut)
            task->runAction(EaseBounceOut::create(MoveBy::create(kDropSeconds, Vec2(0, -25))));
    }
    if (iphonePitTasks* jack = game->findTask(kTaskJack)) {
        jack->taskState = iphonePitTasks::kStateActive;
        // Earlier actions are stopped first, since one still running could override the position
        // and fade set below.
        jack->stopAllActions();
        jack->setPosition(winSize.width - jack->getContentSize().width / 2.3f, winSize.height * 0.5f);
        // Made transparent before it becomes visible, so it fades in rather than flashing up.
        jack->setOpacity(0);
        jack->setVisible(true);
        jack->runAction(FadeIn::create(1.0f));
    }
}

void iphoneCarLayer::flipCar() {
    if (m_tutorialArt && !leftRearTexture) {
        leftRearTexture = TextureCache::getInstance()->addImage("RearLeftCar0.png");
    }
    if (leftRearTexture) {
        rearSprite->setTexture(leftRearTexture);
        leftRearTexture.reset();
    }
    // Comes after the swap, when rearSprite no longer uses the right-side picture and the purge
    // can free it.
    TextureCache::getInstance()->removeUnusedTextures();

    const float frontWidth = frontSprite->getContentSize().width;
    // Mirrors the layout about the front part: the rear now lies on the right, and the wheel
    // offsets change sign. With widths of 400 and 300 the rear goes to x = 200 + 150 - 90 = 260.
    setPosition(-(frontWidth / 1.9f), getPositionY());
    frontSprite->setFlipX(true);
    rearSprite->setFlipX(true);
    frontSprite->setPositionX(1.0f);
    rearSprite->setPositionX(frontWidth * 0.5f + rearSprite->getContentSize().width * 0.5f - 90);
    tireSprite->setPositionX(rearSprite->getPositionX() - 28 - 2 + tireOffset());
    // Set before the pit stop flips its own objects, so code run from that call already finds the
    // car flipped.
    m_flipped = true;
    if (iphoneInGame* game = pitStop()) game->doFlipAllObjects();
}

void iphoneCarLayer::carExit() {
    // Asked of the cache again, because the purge in flipCar may have dropped this picture while
    // the wheel showed the still one.
    tireSprite->setTexture(TextureCache::getInstance()->addImage("iphoneTireSpinning.png"));
    // The wheel that spins away is the new tire fitted on this side: the spinning picture (the
    // one the car arrived with) takes the new tire's gold rim.
    iphoneInGame* game = pitStop();
    iphonePitTasks* fitted = game ? game->findTask(kTaskNewTire) : nullptr;
    if (fitted && fitted->isDone()) tireSprite->setColor(kNewTireTint);
    playCarExit();
    const float frontWidth = frontSprite->getContentSize().width;
    // A front width of 380 takes the flipped layer from x = -200 by -400 to -600, and the results
    // follow at 2.25 s. The wheel's 30 backward turns last 4.5 s, so it is still spinning then.
    runAction(Sequence::create({EaseOut::create(MoveBy::create(2.25f, Vec2(-2 * frontWidth / 1.9f, 0)), 0.15f),
                                CallFunc::create([this] { postResults(); })}));
    tireSprite->runAction(EaseOut::create(RotateBy::create(4.5f, -10800.0f), 1.0f));
    if (ParticleSystem* smoke = ParticleSystem::create("ZUV_smoke.plist")) {
        smoke->setPosition(tireSprite->getPositionX(), 30);
        addChild(smoke, 0);
    }
}

void iphoneCarLayer::playCarExit() {
    // Must come before the leaving sound, which stopAllEffects would otherwise cut off.
    stopSFX();
    iphonePitSound::playEffect("3-Car-Leaves.mp3");
}

void iphoneCarLayer::postResults() {
    // Marked before the results are shown, so code reached from displayResults already sees the
    // car as gone.
    m_exited = true;
    if (iphoneInGame* game = pitStop()) game->displayResults();
}

void iphoneCarLayer::stopSFX() {
    iphonePitSound::stopAllEffects();
    iphonePitSound::stopMusic();
}
