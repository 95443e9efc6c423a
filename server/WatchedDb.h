// A SqlDb that reports every read and write to a StorageHealth, in front of the engine's own. A
// failure is reported with the engine's message for it (never sent to a client).
#pragma once

#include <memory>

#include "server/SqlDb.h"
#include "server/StorageHealth.h"

namespace svc {

class WatchedDb : public SqlDb {
public:
    WatchedDb(std::unique_ptr<SqlDb> inner, StorageHealth& health) : m_inner(std::move(inner)), m_health(health) {}

    SqlStatus read(const std::function<SqlStatus(SqlConn&)>& body) override;
    SqlStatus write(const std::function<SqlStatus(SqlConn&)>& body) override;
    std::unique_ptr<SqlListener> listen(const std::string& channel, std::function<void(const std::string&)> heard,
                                        std::function<void()> missed) override {
        return m_inner->listen(channel, std::move(heard), std::move(missed));
    }
    bool noncesInStatements() const override { return m_inner->noncesInStatements(); }
    // The nonces may live apart from the data (SQLite keeps them in a file of their own): their
    // failures count, but their successes say nothing of the data's health.
    SqlStatus useNonce(const NonceGuard::Key& key, bool& fresh) override {
        return reportFailure(m_inner->useNonce(key, fresh));
    }
    SqlStatus emptyNonces(int slot) override { return reportFailure(m_inner->emptyNonces(slot)); }
    const char* name() const override { return m_inner->name(); }
    std::string lastError() const override { return m_inner->lastError(); }

private:
    SqlStatus report(bool write, SqlStatus status);
    SqlStatus reportFailure(SqlStatus status) { return status == SqlStatus::Error ? report(true, status) : status; }

    std::unique_ptr<SqlDb> m_inner;
    StorageHealth& m_health;
};

}  // namespace svc
