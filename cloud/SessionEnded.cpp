/*
 * Holds one handler for the whole program together with the owner that set it; notify runs it and
 * reports whether there was one.
 */
#include "cloud/SessionEnded.h"

namespace tvo::cloud {

namespace {

struct Registered {
    const void* owner = nullptr;
    SessionEnded::Handler handler;
};

Registered& registered() {
    static Registered r;
    return r;
}

}  // namespace

void SessionEnded::setHandler(const void* owner, Handler h) { registered() = {owner, std::move(h)}; }

void SessionEnded::clear(const void* owner) {
    // Owners are only compared, never dereferenced, so a late clear from a replaced owner changes
    // nothing.
    if (registered().owner == owner) registered() = {};
}

bool SessionEnded::hasHandler() { return static_cast<bool>(registered().handler); }

bool SessionEnded::notify() {
    if (!registered().handler) return false;
    Handler copy = registered().handler;  // the handler may replace itself
    copy();
    return true;
}

}  // namespace tvo::cloud
