/*
 * Builds the 401 answer as a small JSON object whose server_time number the client can compare
 * with its own clock.
 */
#include "server/ClockSkew.h"

#include "server/ApiCall.h"

namespace svc {

Response clockSkewRefusal(int64_t serverTime) {
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "error", "clock skew");
    cJSON_AddNumberToObject(body.get(), "server_time", static_cast<double>(serverTime));
    return jsonResponse(401, body.get());
}

}  // namespace svc
