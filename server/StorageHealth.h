// The storage's health as the service saw it last: every failed read or write is reported here with its
// cause. The log gets one line when the storage starts failing, one per changed cause and at most one a
// minute while it keeps failing ("storage failing: ..."), and one when it works again ("storage ok
// again ..."), so a full disk or a damaged table is seen at once without flooding the log.
// `GET /v1/health` answers the state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace svc {

class StorageHealth {
public:
    // `nowSeconds` is passed in so tests and callers share one clock (unixNow()).
    void failed(bool write, const std::string& cause, int64_t nowSeconds);
    void succeeded(bool write, int64_t nowSeconds);

    struct State {
        bool ok = true;
        int64_t failingSince = 0;
        uint64_t failures = 0;  // since it started failing
    };
    State state() const;

private:
    mutable std::mutex m_mutex;
    bool m_readFailing = false, m_writeFailing = false;
    int64_t m_since = 0, m_lastLogged = 0;
    uint64_t m_failures = 0, m_unlogged = 0;
    std::string m_lastCause;
};

}  // namespace svc
