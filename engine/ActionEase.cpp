/*
 * Wraps an interval action and feeds it bent progress. The wrapper takes over the inner action's
 * duration, and its start, update and stop calls are passed on, with the subclass's ease() applied
 * to t on the way. The inner action therefore knows nothing of the curve and needs no timing of
 * its own. Copies and reversals wrap a cloned or reversed inner action, so no two wrappers made
 * this way share one.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace tvo {

bool ActionEase::init(ActionInterval* inner) {
    // On failure m_inner stays null, so the destructor has nothing to release.
    if (!inner || !initWithDuration(inner->getDuration())) return false;
    m_inner = inner;
    m_inner->retain();
    return true;
}

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { m_inner->update(ease(t)); }

bool EaseRateAction::init(ActionInterval* inner, float rate) {
    m_rate = rate;
    return ActionEase::init(inner);
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseIn>(inner, rate); }
EaseIn* EaseIn::clone() const { return create(m_inner->clone(), m_rate); }
ActionInterval* EaseIn::reverse() const {
    ActionInterval* r = m_inner->reverse();
    // Rate 2 gives an EaseOut of rate 0.5, whose ease() is t^(1/0.5) = t^2, the same curve as
    // here.
    return r ? EaseOut::create(r, 1 / m_rate) : nullptr;
}
float EaseIn::ease(float t) const { return std::pow(t, m_rate); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseOut>(inner, rate); }
EaseOut* EaseOut::clone() const { return create(m_inner->clone(), m_rate); }
ActionInterval* EaseOut::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? EaseIn::create(r, 1 / m_rate) : nullptr;
}
float EaseOut::ease(float t) const { return std::pow(t, 1 / m_rate); }

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) { return createAutoreleased<EaseInOut>(inner, rate); }
EaseInOut* EaseInOut::clone() const { return create(m_inner->clone(), m_rate); }
ActionInterval* EaseInOut::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? EaseInOut::create(r, m_rate) : nullptr;
}
float EaseInOut::ease(float t) const {
    // With rate 2, t = 0.25 doubles to 0.5 and gives 0.125, and t = 0.75 doubles to 1.5 and gives
    // 1 - 0.5 * 0.25 = 0.875. Both branches meet at 0.5.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, m_rate);
    return 1.0f - 0.5f * std::pow(2 - t, m_rate);
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* inner) { return createAutoreleased<EaseBounceOut>(inner); }
EaseBounceOut* EaseBounceOut::clone() const { return create(m_inner->clone()); }

float EaseBounceOut::bounceTime(float t) {
    // 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1 / 2.75. Each later arc shifts t
    // to its own centre and adds its lowest value; at t = 2 / 2.75 the second gives 0.25 + 0.75 =
    // 1.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Pins the end to exactly 1, free of rounding.
float EaseBounceOut::ease(float t) const { return t >= 1 ? 1 : bounceTime(t); }

}  // namespace tvo
