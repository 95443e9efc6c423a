/*
 * Sets up one pit stop object from its kind and plays the nut and wheel sounds. create hands the
 * kind to init, which takes the starting picture from pictureForType and resets state, home
 * position and finger.
 */
#include "gameplay/iphonePitTasks.h"

#include "engine/TextureCache.h"
#include "gameplay/iphonePitSound.h"

iphonePitTasks* iphonePitTasks::create(eiPitTaskType type) { return tvo::createAutoreleased<iphonePitTasks>(type); }

const char* iphonePitTasks::pictureForType(eiPitTaskType type) {
    switch (type) {
        case kTaskGasCan: return "iphoneGas.png";
        case kTaskJack: return "iphoneRightSideJack.png";
        case kTaskLugNut: return "iphoneYellowNut.png";
        case kTaskNewTire: return "iphoneNewTire.png";
        case kTaskDropJack: return "iphoneDropJackButton.png";
        case kTaskWiper: return "imgWiper-flipped.png";
    }
    // Reached only by a number outside the enum, such as 5.
    return "";
}

bool iphonePitTasks::init(eiPitTaskType type) {
    if (!tvo::Sprite::init()) return false;
    taskType = type;
    const char* picture = pictureForType(type);
    // An empty name loads no texture, and init still succeeds.
    if (*picture) setTexture(tvo::TextureCache::getInstance()->addImage(picture));
    taskState = kStateIdle;
    isDragged = false;
    homePos = tvo::Vec2(0, 0);
    touchId = -1;
    return true;
}

// Ends the drag but leaves touchId alone; the caller lets go of the finger, as doMoveWiperToPoint
// does by setting it to -1.
void iphonePitTasks::setStateDone() {
    taskState = kStateDone;
    isDragged = false;
}

void iphonePitTasks::playNutLoosen() { iphonePitSound::playEffect("Lug-Nut-Loosen.wav"); }
void iphonePitTasks::playNutTighten() { iphonePitSound::playEffect("Lug-Nut-Tighten.wav"); }
void iphonePitTasks::playChangeWheel() { iphonePitSound::playEffect("New-Wheel-On.wav"); }
