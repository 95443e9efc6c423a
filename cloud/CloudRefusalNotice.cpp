/*
 * Holds one process-wide handler with its owner, and the mute depth that completions consult
 * through muting(). Setting a handler replaces the earlier one whoever owned it. Nothing here
 * locks, so the calls belong on one thread.
 */
#include "cloud/CloudRefusalNotice.h"

namespace tvo::cloud {

namespace {

struct Registered {
    // Only compared, never dereferenced.
    const void* owner = nullptr;
    CloudRefusalNotice::Handler handler;
    // A depth, not a flag: a nested runMuted stays muted until the outermost one returns.
    int muted = 0;
};

Registered& registered() {
    static Registered r;
    return r;
}

}  // namespace

void CloudRefusalNotice::setHandler(const void* owner, Handler h) {
    registered().owner = owner;
    registered().handler = std::move(h);
}

void CloudRefusalNotice::clear(const void* owner) {
    if (registered().owner != owner) return;
    registered().owner = nullptr;
    registered().handler = nullptr;
}

bool CloudRefusalNotice::hasHandler() { return static_cast<bool>(registered().handler); }

bool CloudRefusalNotice::notify(Kind kind, const CloudResponse& response) {
    if (!registered().handler) return false;
    Handler copy = registered().handler;  // the handler may replace itself
    copy(kind, response);
    return true;
}

bool CloudRefusalNotice::muting() { return registered().muted > 0; }

void CloudRefusalNotice::runMuted(const std::function<void()>& completion) {
    ++registered().muted;
    completion();
    --registered().muted;
}

}  // namespace tvo::cloud
