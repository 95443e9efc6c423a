#include "platform/recording/CallLog.h"

#include <cstddef>

namespace tvo::platform {

void CallLog::record(std::string method, std::vector<std::string> args) {
    // Trimmed in one go once twice the limit is reached, so a call costs no shifting on average.
    if (s_maxKept > 0 && m_calls.size() >= 2 * s_maxKept)
        m_calls.erase(m_calls.begin(), m_calls.end() - std::ptrdiff_t(s_maxKept - 1));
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
