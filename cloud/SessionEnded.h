// Where the news goes that the player's sign-in has ended: a call that carried the session token was
// answered 401 "not signed in" (the session was revoked, expired or never there). The request queue
// forgets the token and tells the handler (the hub while it is on screen), which tells the player and
// opens the sign-in form. Such a call's own completion does not run while a handler takes the news, nor
// do those of the calls queued behind it (refused the same way), so the player is not told to check the
// Internet connection as well. A call made while signed out keeps its completion.
#pragma once

#include <functional>

namespace tvo::cloud {

class SessionEnded {
public:
    using Handler = std::function<void()>;
    // One handler at a time, set by its owner; `clear` removes it only when `owner` set it (a screen
    // that leaves after the next one entered keeps the next one's handler).
    static void setHandler(const void* owner, Handler handler);
    static void clear(const void* owner);
    // Runs the handler; false when there is none (the call's completion then runs as usual).
    static bool notify();
    static bool hasHandler();
};

}  // namespace tvo::cloud
