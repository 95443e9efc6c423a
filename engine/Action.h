// Actions change a node over time. They advance only by the dt of the frame step.
//
// An interval action maps its elapsed time to a progress t in [0, 1] and calls update(t); the
// step that reaches the end calls update(1), so the final state is exact. Instant actions do
// their work in update(1) once. Composite actions (sequence, spawn, repeat, eases) drive their
// inner actions through startWithTarget / update / stop.
#pragma once

#include "engine/PointerList.h"
#include "engine/Ref.h"

namespace tvo {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual Action* clone() const = 0;
    // The opposite action where that means something; nullptr otherwise.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) {}
    // Sets progress t in [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    [[nodiscard]] bool initWithDuration(float duration);
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return m_elapsed; }

protected:
    double m_elapsed = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool m_done = false;
};

}  // namespace tvo
