// One object of the pit stop that the fingers work: the gas can, the jack handle, a lug nut,
// the new tire, the drop-jack button or the windshield wiper. It carries its kind, its progress
// state, its home position and the finger that holds it; the round (iphoneInGame) decides
// everything else.
#pragma once

#include "engine/Geometry.h"
#include "engine/Sprite.h"

// Kind numbers are fixed: the tutorial compares its step number with the kind of the touched
// object. 5 is not used.
enum eiPitTaskType : int {
    kTaskGasCan = 0,
    kTaskJack = 1,
    kTaskLugNut = 2,
    kTaskNewTire = 3,
    kTaskDropJack = 4,
    kTaskWiper = 6,
};

class iphonePitTasks : public tvo::Sprite {
public:
    // Task states.
    static constexpr int kStateIdle = 0;
    static constexpr int kStateActive = 1;
    static constexpr int kStateDone = 2;
    static constexpr int kStateWrongTool = 3;

    [[nodiscard]] static iphonePitTasks* create(eiPitTaskType type);
    using tvo::Sprite::init;
    [[nodiscard]] bool init(eiPitTaskType type);

    // The picture a kind starts with; "" for a kind without one.
    static const char* pictureForType(eiPitTaskType type);

    void setStateDone();
    bool isDone() const { return taskState == kStateDone; }

    void playNutLoosen();
    void playNutTighten();
    void playChangeWheel();

    eiPitTaskType taskType = kTaskGasCan;
    int taskState = kStateIdle;
    bool isDragged = false;
    tvo::Vec2 homePos;
    int touchId = -1;
};
