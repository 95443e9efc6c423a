// Engine log: printf-style lines to stderr, each prefixed with "[tvo] ".
// Messages start with a subsystem tag of their own ("IMAGE: ...", "HTTP: ...").
// Tests install a sink to capture the lines instead.
#pragma once

#include <functional>
#include <string>

namespace tvo {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces stderr output with `sink` (one call per line, without the trailing newline).
// An empty function restores stderr.
void setLogSink(std::function<void(const std::string&)> sink);

// Off: lines are dropped before they are even formatted (a quiet headless run). On by default.
void setLogEnabled(bool enabled);

}  // namespace tvo
