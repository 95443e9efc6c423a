// An ordered log of calls made on a recording implementation.
#pragma once

#include <string>
#include <vector>

namespace tvo::platform {

struct RecordedCall {
    std::string method;
    std::vector<std::string> args;
};

class CallLog {
public:
    void record(std::string method, std::vector<std::string> args = {});
    const std::vector<RecordedCall>& calls() const { return m_calls; }
    size_t count(const std::string& method) const;
    // The calls of one method, in order.
    std::vector<RecordedCall> callsOf(const std::string& method) const;
    void clear() { m_calls.clear(); }

    // A long-running process (the driver playing hundreds of stops) keeps only about the newest
    // `calls` of every log, so its memory stays flat; 0 (the default) keeps every call.
    static void setMaxKept(size_t calls) { s_maxKept = calls; }

private:
    std::vector<RecordedCall> m_calls;
    static inline size_t s_maxKept = 0;
};

}  // namespace tvo::platform
