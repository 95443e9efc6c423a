#include "engine/Action.h"

#include <algorithm>

namespace tvo {

namespace {
// Sums of many frame steps are not exact; an action this close to its end is at its end.
constexpr double kEndTolerance = 1e-5;
}  // namespace

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0;
    return true;
}

bool ActionInterval::isDone() const { return m_elapsed + kEndTolerance >= m_duration; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    float t = 1;
    if (m_duration > 0 && m_elapsed + kEndTolerance < m_duration) t = float(std::max(0.0, m_elapsed / m_duration));
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    if (m_done) return;
    m_done = true;
    update(1);
}

}  // namespace tvo
