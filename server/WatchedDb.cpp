/*
 * Hands reads and writes to the inner engine, tells the health record whether each failed or
 * succeeded, and returns the status unchanged.
 */
#include "server/WatchedDb.h"

#include "server/ApiCall.h"

namespace svc {

SqlStatus WatchedDb::read(const std::function<SqlStatus(SqlConn&)>& body) { return report(false, m_inner->read(body)); }

SqlStatus WatchedDb::write(const std::function<SqlStatus(SqlConn&)>& body) {
    return report(true, m_inner->write(body));
}

SqlStatus WatchedDb::report(bool write, SqlStatus status) {
    if (status == SqlStatus::Error) {
        std::string cause = m_inner->lastError();
        m_health.failed(write, cause.empty() ? "unknown cause" : cause, unixNow());
    } else if (status == SqlStatus::Ok) {
        // A status that is neither Error nor Ok leaves the health record as it was.
        m_health.succeeded(write, unixNow());
    }
    return status;
}

}  // namespace svc
