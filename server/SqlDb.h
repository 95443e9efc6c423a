// The two storage engines behind one small SQL interface. The service's own queries (Store.cpp) are
// written once in the SQL both engines understand, with $1..$n placeholders bound as parameters: input
// never becomes SQL text. What differs between the engines stays here and in the schema files, and is
// offered as capabilities (announce/listen, noncesInStatements), so nothing above asks which engine runs.
//
// read() runs queries outside a write transaction; write() runs its function inside one transaction
// (SQLite: the single writer connection, BEGIN IMMEDIATE; PostgreSQL: a pooled connection, row locks
// through lockRows()) and commits when it returns SqlStatus::Ok. A function returning Retry, or an engine
// reporting a serialization failure or deadlock, runs again (a few times) from the start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/NonceGuard.h"

namespace svc {

enum class SqlStatus { Ok, Unique, Retry, Error };

struct SqlParam {
    enum class Kind { Null, Int, Real, Text } kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::string_view text;
};
inline SqlParam sqlInt(int64_t v) { return {SqlParam::Kind::Int, v, 0.0, {}}; }
inline SqlParam sqlReal(double v) { return {SqlParam::Kind::Real, 0, v, {}}; }
inline SqlParam sqlText(std::string_view v) { return {SqlParam::Kind::Text, 0, 0.0, v}; }
inline SqlParam sqlNull() { return {}; }

struct SqlRows {
    std::vector<std::vector<std::optional<std::string>>> rows;
    bool empty() const { return rows.empty(); }
    size_t size() const { return rows.size(); }
    const std::string& text(size_t row, size_t column) const;
    int64_t integer(size_t row, size_t column) const;
    double real(size_t row, size_t column) const;
    bool isNull(size_t row, size_t column) const { return !rows[row][column].has_value(); }
};

class SqlConn {
public:
    virtual ~SqlConn() = default;
    // Runs one statement; `rows` (when given) receives its result rows as text.
    virtual SqlStatus run(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows = nullptr) = 0;
    // " FOR UPDATE OF <tables>" where the engine locks the rows a write transaction reads from those
    // tables, "" where the whole transaction is already exclusive.
    virtual std::string lockRows(const char* tables) const = 0;
    // Inside a write transaction: tells every service process listening on `channel` (SqlDb::listen)
    // about `payload` once the transaction commits. Nothing happens on an engine only one process opens.
    virtual SqlStatus announce(const char* channel, const std::string& payload) = 0;
};

// Hears announcements while it lives; destroying it stops listening.
class SqlListener {
public:
    virtual ~SqlListener() = default;
};

class SqlDb {
public:
    virtual ~SqlDb() = default;
    virtual SqlStatus read(const std::function<SqlStatus(SqlConn&)>& body) = 0;
    virtual SqlStatus write(const std::function<SqlStatus(SqlConn&)>& body) = 0;
    // Calls `heard` (on a thread of its own) with the payload of every announcement on `channel`, and
    // `missed` whenever some may have been lost (when it starts, and after a lost connection). Null on an
    // engine only one process opens: there is nobody else to hear.
    virtual std::unique_ptr<SqlListener> listen(const std::string& channel,
                                                std::function<void(const std::string& payload)> heard,
                                                std::function<void()> missed) = 0;
    // Request nonces (NonceGuard.h). True when the tables nonces_0..2 are in the database every
    // connection reads, so the Store inserts a nonce in the same statement that reads the session (one
    // round trip); false when the engine keeps them apart and useNonce does it.
    virtual bool noncesInStatements() const = 0;
    // Inserts the nonce unless its table or the other live one holds it; `fresh` tells which.
    virtual SqlStatus useNonce(const NonceGuard::Key& key, bool& fresh) = 0;
    // Empties the table of an expired generation of nonces.
    virtual SqlStatus emptyNonces(int slot) = 0;
    // The engine's name, for the service log.
    virtual const char* name() const = 0;
    // A message for the service log about the last failure (never sent to a client).
    virtual std::string lastError() const = 0;
};

// Opens (and creates the schema of) "sqlite:PATH" or "postgresql:CONNINFO". `connections` caps the
// pooled connections. Null and a message in `error` when the database cannot be opened.
std::unique_ptr<SqlDb> openSqlite(const std::string& path, int readers, std::string& error);
std::unique_ptr<SqlDb> openPostgres(const std::string& conninfo, int connections, std::string& error);

}  // namespace svc
