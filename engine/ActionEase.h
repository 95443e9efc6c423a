// Eases: reshape the progress of an inner interval action.
//   EaseIn(rate):    t^rate
//   EaseOut(rate):   t^(1/rate)
//   EaseInOut(rate): t^rate on the first half, mirrored on the second
//   EaseBounceOut:   falls in, bounces three times and settles at 1
#pragma once

#include "engine/Action.h"

namespace tvo {

class ActionEase : public ActionInterval {
public:
    [[nodiscard]] bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }
    // The eased progress for t in [0, 1].
    virtual float ease(float t) const = 0;

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

class EaseRateAction : public ActionEase {
public:
    [[nodiscard]] bool init(ActionInterval* inner, float rate);
    float getRate() const { return m_rate; }

protected:
    float m_rate = 1;
};

class EaseIn : public EaseRateAction {
public:
    [[nodiscard]] static EaseIn* create(ActionInterval* inner, float rate);
    EaseIn* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;
};

class EaseOut : public EaseRateAction {
public:
    [[nodiscard]] static EaseOut* create(ActionInterval* inner, float rate);
    EaseOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;
};

class EaseInOut : public EaseRateAction {
public:
    [[nodiscard]] static EaseInOut* create(ActionInterval* inner, float rate);
    EaseInOut* clone() const override;
    ActionInterval* reverse() const override;
    float ease(float t) const override;
};

class EaseBounceOut : public ActionEase {
public:
    [[nodiscard]] static EaseBounceOut* create(ActionInterval* inner);
    EaseBounceOut* clone() const override;
    float ease(float t) const override;
    static float bounceTime(float t);
};

}  // namespace tvo
