#include "online/MatchTimeText.h"

#include <cmath>
#include <cstdio>

std::string matchTimeText(float seconds) {
    char buffer[48];
    const double value = double(seconds);
    if (!std::isfinite(value) || value < 60.0 || value >= 1e9) {
        std::snprintf(buffer, sizeof buffer, "%.3f", value);
        return buffer;
    }
    const long long millis = std::llround(value * 1000.0);
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%03lld", millis / 60000, (millis / 1000) % 60, millis % 1000);
    return buffer;
}
