/*
 * One-shot actions whose whole effect happens in update(), which ignores the progress value. They
 * keep no state between runs beyond the stored call-back, so a clone is simply a fresh instance.
 * Show and Hide reverse into each other, while a call-back has no opposite and reverses into a
 * copy of itself.
 */
#include "engine/ActionsInstant.h"

#include "engine/Node.h"

namespace tvo {

CallFunc* CallFunc::create(std::function<void()> fn) { return createAutoreleased<CallFunc>(std::move(fn)); }

bool CallFunc::init(std::function<void()> fn) {
    m_fn = std::move(fn);
    return true;
}

CallFunc* CallFunc::clone() const { return create(m_fn); }
CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an action without a call-back does nothing.
    if (m_fn) m_fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return createAutoreleased<CallFuncN>(std::move(fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
    m_fn = std::move(fn);
    return true;
}

CallFuncN* CallFuncN::clone() const { return create(m_fn); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

void CallFuncN::update(float) {
    if (m_fn) m_fn(m_target);
}

Show* Show::create() { return createAutoreleased<Show>(); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

RemoveSelf* RemoveSelf::create() { return createAutoreleased<RemoveSelf>(); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    // The node may lose its last owner here, so a caller that goes on using it must hold its own
    // reference, as Sequence and Spawn do.
    if (m_target) m_target->removeFromParentAndCleanup(true);
}

}  // namespace tvo
