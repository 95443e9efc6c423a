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

private:
    std::vector<RecordedCall> m_calls;
};

}  // namespace tvo::platform
