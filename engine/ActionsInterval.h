// Interval actions: movement, scale, rotation, fades, blinking, waiting, and the composites
// (sequence, spawn, repeat, repeat forever) plus frame animation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace tvo {

// Forward declarations are enough here because this header only holds and passes pointers to these
// types; an inline body that used their members would need the full headers.
class Animation;
class SpriteFrame;

// Aims at an absolute position. Neither create nor init is given a node, so the distance to cover
// can't be known before startWithTarget. It overrides no reverse, since the way back depends on
// where the node stood.
class MoveTo : public ActionInterval {
public:
    [[nodiscard]] static MoveTo* create(float duration, const Vec2& position);
    [[nodiscard]] bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // m_start and m_delta depend on the node being moved, so they mean nothing until
    // startWithTarget has run.
    Vec2 m_end, m_start, m_delta;
};

// Keeps an offset instead of an end point, so one action describes the same move from any position
// and can be reversed without a node.
class MoveBy : public ActionInterval {
public:
    [[nodiscard]] static MoveBy* create(float duration, const Vec2& delta);
    [[nodiscard]] bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_start, m_delta;
};

class ScaleTo : public ActionInterval {
public:
    [[nodiscard]] static ScaleTo* create(float duration, float scale);
    // The one init takes separate axes, so the single-scale overload has to reach it with the same
    // value for both.
    [[nodiscard]] static ScaleTo* create(float duration, float scaleX, float scaleY);
    [[nodiscard]] bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // A scale of 1 is neutral, so an object that has not been through init describes no change of
    // size.
    float m_endX = 1, m_endY = 1, m_startX = 1, m_startY = 1;
};

class ScaleBy : public ActionInterval {
public:
    [[nodiscard]] static ScaleBy* create(float duration, float scale);
    [[nodiscard]] static ScaleBy* create(float duration, float scaleX, float scaleY);
    [[nodiscard]] bool init(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    // The return type narrows to the concrete class, so callers can keep using the result as a
    // ScaleBy without a cast.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_byX = 1, m_byY = 1, m_startX = 1, m_startY = 1;
};

// Turns the short way round to the given angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    [[nodiscard]] static RotateTo* create(float duration, float degrees);
    [[nodiscard]] bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The turn is kept apart from the end angle because the short way is not always end minus
    // start: from 350 to 10 degrees it is +20, while the plain difference is -340.
    float m_end = 0, m_start = 0, m_delta = 0;
};

// Stores the turn itself, with no final angle, so reversing it needs no knowledge of the node;
// RotateTo declares no such override.
class RotateBy : public ActionInterval {
public:
    [[nodiscard]] static RotateBy* create(float duration, float degrees);
    [[nodiscard]] bool init(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_by = 0, m_start = 0;
};

class FadeTo : public ActionInterval {
public:
    [[nodiscard]] static FadeTo* create(float duration, uint8_t opacity);
    [[nodiscard]] bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The range is 0 to 255. A difference between the two can be negative and must be worked out
    // in a wider type: 0 - 255 is -255, which would wrap to 1 in a uint8_t.
    uint8_t m_to = 255, m_from = 255;
};

// Declares no startWithTarget or update, so it runs on those of FadeTo; only creation, copying and
// reversal are its own.
class FadeIn : public FadeTo {
public:
    // This hides the two-argument create of FadeTo: FadeIn::create(1, 128) does not compile.
    [[nodiscard]] static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // Typed as FadeTo because FadeIn and FadeOut are siblings: neither pointer converts to the
    // other, and FadeTo is their shared base.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    [[nodiscard]] static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

// Toggles visibility `times` times over the duration; restores the starting visibility at the end.
class Blink : public ActionInterval {
public:
    [[nodiscard]] static Blink* create(float duration, int times);
    [[nodiscard]] bool init(float duration, int times);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // A blink can be stopped while the node is hidden, before the end that restores it, so
    // stopping needs handling of its own.
    void stop() override;

protected:
    int m_times = 1;
    // Belongs to the node, so it can be read only at the start. A node that was hidden before the
    // blink has to end hidden, not shown.
    bool m_originalVisible = true;
};

class DelayTime : public ActionInterval {
public:
    [[nodiscard]] static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    // Deliberately leaves the node alone: the action's whole effect is the time it takes up, for
    // example between two steps of a Sequence.
    void update(float t) override {}
};

// Runs its actions one after the other. An action that ends within a frame gets its final state
// and its stop before the next one starts; instant actions (call-backs) run exactly once.
class Sequence : public ActionInterval {
public:
    [[nodiscard]] static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    [[nodiscard]] static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Lets callers list actions as plain arguments. They are gathered into a temporary vector and
    // handed to the vector overload; the retained list in m_actions is what keeps them alive after
    // that vector is gone.
    template <class... More>
    [[nodiscard]] static Sequence* create(FiniteTimeAction* first, More... more) {
        std::vector<FiniteTimeAction*> all;
        detail::collectPointers<FiniteTimeAction>(all, first, more...);
        return create(all);
    }
    [[nodiscard]] bool init(const std::vector<FiniteTimeAction*>& actions);
    // The vector would destroy only its pointers, so the references held through m_actions must be
    // released explicitly.
    ~Sequence() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    // Running totals: lengths of 1, 2 and 0.5 seconds give 1, 3 and 3.5. An action of no length
    // shares the end time of the one before it.
    std::vector<double> m_ends;                // end time of each, seconds from the start
    // Indexes both m_actions and m_ends, which must therefore keep the same length and order.
    size_t m_current = 0;
    // Tells an action that is merely next in line from one already started, so that it is started
    // once and not on each update.
    bool m_currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    [[nodiscard]] static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    [[nodiscard]] static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    [[nodiscard]] static Spawn* create(FiniteTimeAction* first, More... more) {
        std::vector<FiniteTimeAction*> all;
        detail::collectPointers<FiniteTimeAction>(all, first, more...);
        return create(all);
    }
    [[nodiscard]] bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    // One flag per entry of m_actions, by index. Short actions end while the longest still runs,
    // and must not be ended a second time.
    std::vector<bool> m_finished;
};

class Repeat : public ActionInterval {
public:
    [[nodiscard]] static Repeat* create(FiniteTimeAction* action, unsigned times);
    [[nodiscard]] bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // The pointer is borrowed: retain it to use it beyond the life of this action.
    FiniteTimeAction* getInnerAction() const { return m_inner; }

protected:
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 1;
    unsigned m_completed = 0;
    // Separate from the count because between two rounds the inner action is not running, though
    // rounds may remain.
    bool m_innerRunning = false;
};

// Never done; time left over when the inner action ends carries into its next round.
class RepeatForever : public ActionInterval {
public:
    [[nodiscard]] static RepeatForever* create(ActionInterval* action);
    [[nodiscard]] bool init(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    // The action cannot end by itself, so it runs until something outside stops it.
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    // Works on elapsed seconds, where Repeat overrides update(t): without an end there is no total
    // for progress to be measured against.
    void step(float dt) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

// Shows the frames of an animation on a sprite, each for its delay; loops as the animation says.
class Animate : public ActionInterval {
public:
    [[nodiscard]] static Animate* create(Animation* animation);
    [[nodiscard]] bool init(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return m_animation; }

protected:
    Animation* m_animation = nullptr;        // retained
    // Held so that the frame shown before the animation still exists if getRestoreOriginalFrame
    // asks for it back.
    SpriteFrame* m_originalFrame = nullptr;  // retained while running
    // -1 matches no frame, so even frame 0 counts as a change at the first comparison.
    int m_lastIndex = -1;
};

}  // namespace tvo
