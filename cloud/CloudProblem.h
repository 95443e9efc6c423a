// What kind of trouble a cloud answer reports, so a screen can tell the player what happened rather
// than blame the Internet connection for everything.
#pragma once

#include "cloud/CloudResponse.h"

namespace tvo::cloud {

enum class CloudProblem {
    None,          // a 2xx answer
    Unreachable,   // no answer: refused, no network, a bad address
    TimedOut,      // no answer in time
    ClockSkew,     // the device's clock is too far from the service's
    SessionEnded,  // the sign-in is gone (revoked, expired, or never there)
    RateLimited,   // 429: too many attempts, try again after `retryAfterSeconds`
    InvalidInput,  // 422, or a 400 other than "name taken": the request's own content is refused
    NameTaken,     // 400 "name taken"
    ServiceError,  // 5xx
    Refused,       // any other status (401 bad signature, 403, 404, 409 ...)
};

CloudProblem problemOf(const CloudResponse& response);

}  // namespace tvo::cloud
