#include "social/YesNoAnswerTarget.h"

#include <utility>

namespace {

struct Target {
    const void* owner = nullptr;
    YesNoAnswerTarget::Handler handler;
};

Target& current() {
    static Target target;
    return target;
}

}  // namespace

void YesNoAnswerTarget::set(const void* owner, Handler handler) {
    current().owner = owner;
    current().handler = std::move(handler);
}

void YesNoAnswerTarget::clear(const void* owner) {
    if (current().owner != owner) return;
    current() = Target{};
}

bool YesNoAnswerTarget::deliver(bool yes, int kind) {
    if (!current().handler) return false;
    // A copy: the handler may leave the screen, and clear the registration, while it runs.
    const Handler handler = current().handler;
    return handler(yes, kind);
}

bool YesNoAnswerTarget::isSet() { return static_cast<bool>(current().handler); }
