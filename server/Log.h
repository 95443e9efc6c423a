// The service log: one line per event on stderr, time-stamped. Callers never pass passwords, tokens,
// keys or signatures.
#pragma once

namespace svc {

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace svc
