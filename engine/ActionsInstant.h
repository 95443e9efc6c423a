// Instant actions: call-backs and visibility / removal steps for sequences.
#pragma once

#include <functional>

#include "engine/Action.h"

namespace tvo {

// Runs a call-back that takes no arguments, which makes it fit for code that does not care which
// node the action runs on.
class CallFunc : public ActionInstant {
public:
    [[nodiscard]] static CallFunc* create(std::function<void()> fn);
    // Accepts an empty function and still succeeds; update() then does nothing.
    [[nodiscard]] bool init(std::function<void()> fn);
    CallFunc* clone() const override;
    // Returns a copy, so a reversed sequence still makes the call, at its mirrored place.
    CallFunc* reverse() const override;
    void update(float t) override;

protected:
    // Copied into clones, so whatever it captures by reference or pointer must outlive them too.
    std::function<void()> m_fn;
};

// Passes the target node to the call-back.
class CallFuncN : public ActionInstant {
public:
    [[nodiscard]] static CallFuncN* create(std::function<void(Node*)> fn);
    [[nodiscard]] bool init(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    // Like CallFunc, reverses into a copy.
    CallFuncN* reverse() const override;
    void update(float t) override;

protected:
    std::function<void(Node*)> m_fn;
};

// Makes the target visible; its reverse is a Hide, whatever the visibility was before.
class Show : public ActionInstant {
public:
    [[nodiscard]] static Show* create();
    [[nodiscard]] bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    [[nodiscard]] static Hide* create();
    [[nodiscard]] bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent with cleanup.
class RemoveSelf : public ActionInstant {
public:
    [[nodiscard]] static RemoveSelf* create();
    [[nodiscard]] bool init() { return true; }
    RemoveSelf* clone() const override;
    // Does nothing without a target.
    void update(float t) override;
};

}  // namespace tvo
