/*
 * Keeps a running outage record from reported storage calls. failed() starts it or adds to it and
 * decides which failures reach the log, succeeded() ends it once neither reads nor writes are
 * marked failing, and state() copies it out. All three take the same mutex, so the flags, counters
 * and last cause change together.
 */
#include "server/StorageHealth.h"

#include "server/Log.h"

namespace svc {

namespace {
constexpr int64_t kRepeatSeconds = 60;
}

void StorageHealth::failed(bool write, const std::string& cause, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool wasOk = !m_readFailing && !m_writeFailing;
    (write ? m_writeFailing : m_readFailing) = true;
    if (wasOk) {
        m_since = now;
        m_failures = 0;
    }
    ++m_failures;
    if (wasOk || cause != m_lastCause || now - m_lastLogged >= kRepeatSeconds) {
        logLine("storage failing: %s failed: %s (%llu failures since %lld, %llu not logged)",
                write ? "a write" : "a read", cause.c_str(), static_cast<unsigned long long>(m_failures),
                static_cast<long long>(m_since), static_cast<unsigned long long>(m_unlogged));
        m_lastCause = cause;
        m_lastLogged = now;
        m_unlogged = 0;
    } else {
        ++m_unlogged;
    }
}

void StorageHealth::succeeded(bool write, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_readFailing && !m_writeFailing) return;
    // A read that works says nothing about writes (a full disk still lets reads through).
    m_readFailing = false;
    // A good read leaves this flag alone: after a failed write, ten good reads keep the outage
    // open, while one good write clears both flags and closes it.
    if (write) m_writeFailing = false;
    if (m_writeFailing) return;
    logLine("storage ok again after %llu failures in %lld s", static_cast<unsigned long long>(m_failures),
            static_cast<long long>(now - m_since));
    m_lastCause.clear();
}

StorageHealth::State StorageHealth::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    State s;
    s.ok = !m_readFailing && !m_writeFailing;
    s.failingSince = s.ok ? 0 : m_since;
    s.failures = s.ok ? 0 : m_failures;
    return s;
}

}  // namespace svc
