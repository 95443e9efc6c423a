// The refusal of a request that is well signed but whose time stamp lies outside the freshness window:
// 401 {"error":"clock skew","server_time":N}, so the game can tell the player that the device's clock
// is wrong (rather than blame the network), and by how much.
#pragma once

#include <cstdint>

#include "server/Http.h"

namespace svc {

// The reason the signature check gives for such a request (a log text, never sent).
inline constexpr const char* kClockSkewWhy = "time stamp outside the window";

Response clockSkewRefusal(int64_t serverTime);

}  // namespace svc
