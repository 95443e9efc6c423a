#include "online/MatchTimeText.h"

#include <cmath>
#include <cstdio>

std::string matchTimeText(float seconds) {
    char buffer[48];
    const double value = double(seconds);
    if (!std::isfinite(value) || value < 0 || value >= 1e9) {
        std::snprintf(buffer, sizeof buffer, "%.3f", value);
        return buffer;
    }
    // Rounded first, so a time just under a minute that rounds up to it reads as the minute.
    const long long millis = std::llround(value * 1000.0);
    if (millis < 60000)
        std::snprintf(buffer, sizeof buffer, "%lld.%03lld", millis / 1000, millis % 1000);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%03lld", millis / 60000, (millis / 1000) % 60, millis % 1000);
    return buffer;
}
