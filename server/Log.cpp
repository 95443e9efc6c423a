/*
 * Formats a printf-style message and writes it to stderr behind a UTC time stamp, cutting the
 * message off after 1023 bytes.
 */
#include "server/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace svc {

void logLine(const char* fmt, ...) {
    char message[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s torvalo-server: %s\n", stamp, message);
}

}  // namespace svc
