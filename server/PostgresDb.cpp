// PostgreSQL engine (libpq): a pool of connections, each with its own prepared statements. Several
// service processes may share the database; everything they must agree on (sessions, nonces, rate-limit
// buckets, push queues) lives in it, and write transactions lock the rows they read (FOR UPDATE).
// Processes tell each other of changes through NOTIFY and LISTEN (announce, listen).
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/ConnectionPool.h"
#include "server/Log.h"
#include "server/Schema.h"
#include "server/SqlDb.h"

namespace svc {

namespace {

class PgConn : public SqlConn {
public:
    explicit PgConn(PGconn* conn) : m_conn(conn) {}
    ~PgConn() override { PQfinish(m_conn); }

    SqlStatus run(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows) override {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            PQreset(m_conn);
            m_statements.clear();
            if (PQstatus(m_conn) != CONNECTION_OK) {
                m_error = "connection lost";
                return SqlStatus::Error;
            }
        }
        const std::string* name = prepared(sql, static_cast<int>(params.size()));
        if (!name) return SqlStatus::Error;
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlParam& p = params[i];
            char buffer[40];
            switch (p.kind) {
                case SqlParam::Kind::Null: values[i] = nullptr; continue;
                case SqlParam::Kind::Int:
                    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(p.integer));
                    texts[i] = buffer;
                    break;
                case SqlParam::Kind::Real:
                    std::snprintf(buffer, sizeof buffer, "%.17g", p.real);
                    texts[i] = buffer;
                    break;
                case SqlParam::Kind::Text: texts[i].assign(p.text.data(), p.text.size()); break;
            }
            values[i] = texts[i].c_str();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        PGresult* result = PQexecPrepared(m_conn, name->c_str(), static_cast<int>(params.size()), values.data(),
                                          lengths.data(), nullptr, 0);
        SqlStatus status = statusOf(result);
        if (status == SqlStatus::Ok && rows && PQresultStatus(result) == PGRES_TUPLES_OK) {
            int n = PQntuples(result), columns = PQnfields(result);
            for (int r = 0; r < n; ++r) {
                auto& row = rows->rows.emplace_back();
                row.reserve(columns);
                for (int c = 0; c < columns; ++c) {
                    if (PQgetisnull(result, r, c))
                        row.emplace_back(std::nullopt);
                    else
                        row.emplace_back(std::string(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
                }
            }
        }
        PQclear(result);
        return status;
    }

    std::string lockRows(const char* tables) const override { return std::string(" FOR UPDATE OF ") + tables; }

    // NOTIFY is transactional: the listeners hear it when the write commits, never for a rolled-back one.
    SqlStatus announce(const char* channel, const std::string& payload) override {
        return run("SELECT pg_notify($1, $2)", {sqlText(channel), sqlText(payload)}, nullptr);
    }

    SqlStatus plain(const char* sql) {
        PGresult* result = PQexec(m_conn, sql);
        SqlStatus status = statusOf(result);
        PQclear(result);
        return status;
    }

    bool healthy() const { return PQstatus(m_conn) == CONNECTION_OK; }
    const std::string& error() const { return m_error; }

private:
    SqlStatus statusOf(PGresult* result) {
        ExecStatusType type = PQresultStatus(result);
        if (type == PGRES_COMMAND_OK || type == PGRES_TUPLES_OK) return SqlStatus::Ok;
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // Only the primary message: the detail line can quote the values of a row.
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        m_error = primary ? primary : PQerrorMessage(m_conn);
        if (state && std::strcmp(state, "23505") == 0) return SqlStatus::Unique;
        if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0)) return SqlStatus::Retry;
        return SqlStatus::Error;
    }

    const std::string* prepared(const std::string& sql, int params) {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) return &it->second;
        std::string name = "s" + std::to_string(m_statements.size() + 1);
        PGresult* result = PQprepare(m_conn, name.c_str(), sql.c_str(), params, nullptr);
        SqlStatus status = statusOf(result);
        PQclear(result);
        if (status != SqlStatus::Ok) return nullptr;
        return &m_statements.emplace(sql, std::move(name)).first->second;
    }

    PGconn* m_conn;
    std::unordered_map<std::string, std::string> m_statements;
    std::string m_error;
};

// LISTENs on one channel with a connection of its own, on a thread of its own; after a lost connection
// it connects again and reports that announcements may have been missed.
class PgListener : public SqlListener {
public:
    PgListener(std::string conninfo, std::string channel, std::function<void(const std::string&)> heard,
               std::function<void()> missed)
        : m_conninfo(std::move(conninfo)),
          m_channel(std::move(channel)),
          m_heard(std::move(heard)),
          m_missed(std::move(missed)) {
        m_thread = std::thread([this] { run(); });
    }

    ~PgListener() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        if (m_thread.joinable()) m_thread.join();
    }

private:
    bool stopping() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }

    bool startListening(PGconn* conn) {
        if (PQstatus(conn) != CONNECTION_OK) return false;
        char* quoted = PQescapeIdentifier(conn, m_channel.c_str(), m_channel.size());
        if (!quoted) return false;
        PGresult* r = PQexec(conn, ("LISTEN " + std::string(quoted)).c_str());
        PQfreemem(quoted);
        bool listening = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return listening;
    }

    void run() {
        PGconn* conn = nullptr;
        while (!stopping()) {
            if (!conn || PQstatus(conn) != CONNECTION_OK) {
                if (conn) PQfinish(conn);
                conn = PQconnectdb(m_conninfo.c_str());
                if (!startListening(conn)) {
                    logLine("push: cannot listen for messages of other processes; retrying");
                    PQfinish(conn);
                    conn = nullptr;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    continue;
                }
                // Anything announced while we were not listening is unknown: say so.
                m_missed();
            }
            pollfd fd{PQsocket(conn), POLLIN, 0};
            if (poll(&fd, 1, 250) > 0) {
                if (!PQconsumeInput(conn)) continue;
                while (PGnotify* n = PQnotifies(conn)) {
                    m_heard(n->extra);
                    PQfreemem(n);
                }
            }
        }
        if (conn) PQfinish(conn);
    }

    std::string m_conninfo;
    std::string m_channel;
    std::function<void(const std::string&)> m_heard;
    std::function<void()> m_missed;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::thread m_thread;
};

class PostgresDb : public SqlDb {
public:
    SqlStatus read(const std::function<SqlStatus(SqlConn&)>& body) override {
        PgConn* conn = m_pool.take();
        SqlStatus status = body(*conn);
        if (status == SqlStatus::Error) noteError(conn->error());
        m_pool.give(conn);
        return status;
    }

    SqlStatus write(const std::function<SqlStatus(SqlConn&)>& body) override {
        PgConn* conn = m_pool.take();
        SqlStatus status = SqlStatus::Error;
        for (int attempt = 0; attempt < 8; ++attempt) {
            status = conn->plain("BEGIN");
            if (status == SqlStatus::Ok) {
                status = body(*conn);
                if (status == SqlStatus::Ok) status = conn->plain("COMMIT");
                if (status != SqlStatus::Ok) {
                    if (status == SqlStatus::Error) noteError(conn->error());
                    conn->plain("ROLLBACK");
                }
            }
            if (status != SqlStatus::Retry) break;
        }
        m_pool.give(conn);
        return status;
    }

    std::unique_ptr<SqlListener> listen(const std::string& channel, std::function<void(const std::string&)> heard,
                                        std::function<void()> missed) override {
        return std::make_unique<PgListener>(m_conninfo, channel, std::move(heard), std::move(missed));
    }

    // Every process sharing the database must refuse a nonce another one saw: the tables are in it.
    bool noncesInStatements() const override { return true; }

    SqlStatus useNonce(const NonceGuard::Key& key, bool& fresh) override {
        SqlRows rows;
        SqlStatus s = read(
            [&](SqlConn& conn) { return conn.run(NonceGuard::insertSql(key, 1), {sqlText(key.literal)}, &rows); });
        fresh = !rows.empty();
        return s;
    }

    // TRUNCATE drops the table's files instead of deleting row by row. It waits for the statements
    // using the table, and those arriving meanwhile wait for it: a short lock timeout keeps that
    // wait short (the next purge tries again).
    SqlStatus emptyNonces(int slot) override {
        SqlRows any;
        SqlStatus s = read(
            [&](SqlConn& conn) { return conn.run("SELECT 1 FROM " + NonceGuard::table(slot) + " LIMIT 1", {}, &any); });
        if (s != SqlStatus::Ok || any.empty()) return s;  // an empty table is left as it is
        return write([&](SqlConn& conn) {
            PgConn& pg = static_cast<PgConn&>(conn);
            SqlStatus s = pg.plain("SET LOCAL lock_timeout = '200ms'");
            if (s != SqlStatus::Ok) return s;
            s = pg.plain(("TRUNCATE " + NonceGuard::table(slot)).c_str());
            return s == SqlStatus::Retry ? SqlStatus::Error : s;
        });
    }

    const char* name() const override { return "PostgreSQL"; }

    std::string lastError() const override {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        return m_lastError;
    }

    bool open(const std::string& conninfo, int connections, std::string& error) {
        m_conninfo = conninfo;
        for (int i = 0; i < connections; ++i) {
            PGconn* raw = PQconnectdb(conninfo.c_str());
            if (PQstatus(raw) != CONNECTION_OK) {
                error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(raw);
                PQfinish(raw);
                return false;
            }
            auto conn = std::make_unique<PgConn>(raw);
            // The service's statements are prepared once per connection and planned once: planned anew
            // for every call (PostgreSQL's choice when a generic plan's estimate looks worse, as for a find
            // whose key value may be common), planning costs several times what the find itself does.
            // QueryPlanTest checks the generic plans of the finds.
            if (conn->plain("SET plan_cache_mode = force_generic_plan") != SqlStatus::Ok) {
                error = "cannot set up a PostgreSQL connection: " + conn->error();
                return false;
            }
            m_pool.add(std::move(conn));
        }
        // Several processes may start at once: one creates the schema while the others wait.
        PgConn& first = m_pool.front();
        if (first.plain("SET client_min_messages TO warning") != SqlStatus::Ok ||
            first.plain("SELECT pg_advisory_lock(72757001)") != SqlStatus::Ok) {
            error = "cannot set up the PostgreSQL schema: " + first.error();
            return false;
        }
        SqlStatus schema = first.plain(kPostgresSchema);
        if (schema == SqlStatus::Ok) schema = first.plain(kPostgresUpgrade);
        first.plain("SELECT pg_advisory_unlock(72757001)");
        if (schema != SqlStatus::Ok) {
            error = "cannot set up the PostgreSQL schema: " + first.error();
            return false;
        }
        return true;
    }

private:
    void noteError(const std::string& message) {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_lastError = message;
    }

    std::string m_conninfo;
    ConnectionPool<PgConn> m_pool;
    mutable std::mutex m_errorMutex;
    std::string m_lastError;
};

}  // namespace

std::unique_ptr<SqlDb> openPostgres(const std::string& conninfo, int connections, std::string& error) {
    auto db = std::make_unique<PostgresDb>();
    if (!db->open(conninfo, connections < 1 ? 1 : connections, error)) return nullptr;
    return db;
}

}  // namespace svc
