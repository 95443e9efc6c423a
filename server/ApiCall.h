// Shared by the handler files of Api: the call being handled and the one mapping from a failure to
// its status and JSON body.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "server/Api.h"
#include "server/Json.h"

namespace svc {

enum class Failure {
    BadRequest,        // 400
    NameTaken,         // 400
    BadSignature,      // 401
    NotSignedIn,       // 401
    Forbidden,         // 403
    NotFound,          // 404
    WrongLogin,        // 404
    MethodNotAllowed,  // 405
    Conflict,          // 409
    Stale,             // 409
    TooLarge,          // 413
    Unprocessable,     // 422: a move, proof or score the service cannot back
    RateLimited,       // 429 with Retry-After
    Internal,          // 500
    Busy,              // 503 with Retry-After
    Invalid,           // 422: a field of the request breaks its rules (the message says which)
    HeadTooLarge,      // 431
};

// The status and body of a failure; `message` replaces the standard text where given.
Response failure(Failure f, std::string_view message = {}, double retryAfter = 0);
Response jsonResponse(int status, const cJSON* body);
// The failure that stands for a store outcome other than Ok.
Failure failureOf(Outcome outcome);

struct Api::Call {
    const Request& request;
    Reply reply;
    UserRow user;  // the signed-in caller, when the route needs one
    Json body;     // the parsed body, for routes that take one

    const std::string& segment(size_t i) const { return request.parsed.segments[i]; }
    void answer(const cJSON* json) { reply(jsonResponse(200, json)); }
    void fail(Failure f, std::string_view message = {}, double retryAfter = 0) {
        reply(failure(f, message, retryAfter));
    }
    void fail(Outcome o, std::string_view message = {}) { fail(failureOf(o), message); }
    // Parses the body as a bounded JSON object; answers 400 and returns false otherwise.
    bool objectBody();
};

int64_t unixNow();
int64_t unixNowMs();

}  // namespace svc
