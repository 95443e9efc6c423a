/*
 * Formats printf-style messages and passes each to the installed sink, or to stderr when there is
 * none.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tvo {

namespace {
// A function-local static is built on first use, so logging works even during static
// initialisation.
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
bool g_enabled = true;
}  // namespace

void log(const char* fmt, ...) {
    if (!g_enabled) return;
    va_list args;
    va_start(args, fmt);
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the real
    // write.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        line.assign(buf.data(), size_t(n));
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "[tvo] %s\n", line.c_str());
    }
}

void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

void setLogEnabled(bool enabled) { g_enabled = enabled; }

}  // namespace tvo
