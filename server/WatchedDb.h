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
    bool keepsNonces() const override { return m_inner->keepsNonces(); }
    const char* name() const override { return m_inner->name(); }
    std::string lastError() const override { return m_inner->lastError(); }

private:
    SqlStatus report(bool write, SqlStatus status);

    std::unique_ptr<SqlDb> m_inner;
    StorageHealth& m_health;
};

}  // namespace svc
