#include "platform/recording/CallLog.h"

namespace tvo::platform {

void CallLog::record(std::string method, std::vector<std::string> args) {
    m_calls.push_back({std::move(method), std::move(args)});
}

size_t CallLog::count(const std::string& method) const {
    size_t n = 0;
    for (const auto& c : m_calls) n += c.method == method ? 1 : 0;
    return n;
}

std::vector<RecordedCall> CallLog::callsOf(const std::string& method) const {
    std::vector<RecordedCall> out;
    for (const auto& c : m_calls)
        if (c.method == method) out.push_back(c);
    return out;
}

}  // namespace tvo::platform
