// Where the news goes of refusals that no single screen can explain: the player's sign-in has ended (a
// call that carried the session token was answered 401 "not signed in": revoked, expired or never there),
// or the device's clock is off (401 "clock skew": every signed call is refused until it is set right).
//
// The request queue tells the handler (the hub while it is on screen) once per run of such refusals, and
// then runs the call's own completion with messages muted (`muting()`), so the completion still puts its
// screen right but the player reads what really happened, not "check your Internet connection". The
// queue forgets an ended session; a call made while signed out is not an ended session.
#pragma once

#include <functional>

#include "cloud/CloudResponse.h"

namespace tvo::cloud {

class CloudRefusalNotice {
public:
    enum class Kind { SessionEnded, ClockSkew };
    using Handler = std::function<void(Kind, const CloudResponse&)>;

    // One handler at a time, set by its owner; `clear` removes it only when `owner` set it (a screen
    // that leaves after the next one entered keeps the next one's handler).
    static void setHandler(const void* owner, Handler handler);
    static void clear(const void* owner);
    static bool hasHandler();
    // Runs the handler; false when there is none.
    static bool notify(Kind kind, const CloudResponse& response);

    // True while the completion of a noticed call runs: its messages are not shown.
    static bool muting();
    // Runs `completion` muted.
    static void runMuted(const std::function<void()>& completion);
};

}  // namespace tvo::cloud
