// SQLite engine: WAL, synchronous=FULL (a write is on disk before it is acknowledged), one writer
// connection (with group commit, see write) and a pool of reader connections that read in parallel
// with it.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/ConnectionPool.h"
#include "server/Schema.h"
#include "server/SqlDb.h"

namespace svc {

namespace {

class SqliteConn : public SqlConn {
public:
    explicit SqliteConn(sqlite3* db) : m_db(db) {}
    ~SqliteConn() override {
        for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }

    SqlStatus run(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows) override {
        sqlite3_stmt* stmt = prepared(sql);
        if (!stmt) return SqlStatus::Error;
        for (size_t i = 0; i < params.size(); ++i) {
            // Placeholders are written $1..$n; SQLite numbers named parameters by first appearance,
            // so look each one up by its name.
            char name[32];
            std::snprintf(name, sizeof name, "$%zu", i + 1);
            int index = sqlite3_bind_parameter_index(stmt, name);
            if (index == 0) continue;
            const SqlParam& p = params[i];
            switch (p.kind) {
                case SqlParam::Kind::Null: sqlite3_bind_null(stmt, index); break;
                case SqlParam::Kind::Int: sqlite3_bind_int64(stmt, index, p.integer); break;
                case SqlParam::Kind::Real: sqlite3_bind_double(stmt, index, p.real); break;
                case SqlParam::Kind::Text:
                    sqlite3_bind_text(stmt, index, p.text.data(), static_cast<int>(p.text.size()), SQLITE_STATIC);
                    break;
            }
        }
        SqlStatus status = SqlStatus::Ok;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (rows) {
                    int columns = sqlite3_column_count(stmt);
                    auto& row = rows->rows.emplace_back();
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c) {
                        int type = sqlite3_column_type(stmt, c);
                        if (type == SQLITE_NULL) {
                            row.emplace_back(std::nullopt);
                        } else if (type == SQLITE_FLOAT) {
                            char buffer[40];
                            std::snprintf(buffer, sizeof buffer, "%.17g", sqlite3_column_double(stmt, c));
                            row.emplace_back(buffer);
                        } else {
                            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                            row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
                        }
                    }
                }
                continue;
            }
            if (rc != SQLITE_DONE) status = statusOf(rc);
            break;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return status;
    }

    std::string lockRows(const char*) const override { return {}; }

    // One process owns the file: its own waiters are woken directly, nobody else listens.
    SqlStatus announce(const char*, const std::string&) override { return SqlStatus::Ok; }

    SqlStatus plain(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        if (message) sqlite3_free(message);
        return rc == SQLITE_OK ? SqlStatus::Ok : statusOf(rc);
    }

    std::string error() const { return sqlite3_errmsg(m_db); }

private:
    static SqlStatus statusOf(int rc) {
        int primary = rc & 0xff;
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return SqlStatus::Unique;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return SqlStatus::Retry;
        return SqlStatus::Error;
    }

    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            return nullptr;
        m_statements.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* m_db;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

class SqliteDb : public SqlDb {
public:
    ~SqliteDb() override {
        {
            std::lock_guard<std::mutex> lock(m_checkpointMutex);
            m_stopping = true;
        }
        m_checkpointWake.notify_all();
        if (m_checkpointer.joinable()) m_checkpointer.join();
    }

    SqlStatus read(const std::function<SqlStatus(SqlConn&)>& body) override {
        SqliteConn* conn = m_readers.take();
        SqlStatus status = body(*conn);
        if (status == SqlStatus::Error) noteError(conn->error());
        m_readers.give(conn);
        return status;
    }

    // Group commit: a writer that finds another one committing queues its transaction; the next leader
    // runs every queued transaction in one SQLite transaction, each inside its own savepoint (so one
    // that fails changes nothing), and commits them with one sync. Every caller returns only after the
    // commit that holds its change, so an acknowledged write is on disk.
    SqlStatus write(const std::function<SqlStatus(SqlConn&)>& body) override {
        Pending mine{&body};
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queue.push_back(&mine);
        while (!mine.done) {
            if (m_leading) {
                m_queueDone.wait(lock);
                continue;
            }
            m_leading = true;
            std::vector<Pending*> batch;
            while (!m_queue.empty() && batch.size() < 64) {
                batch.push_back(m_queue.front());
                m_queue.pop_front();
            }
            lock.unlock();
            runBatch(batch);
            lock.lock();
            for (Pending* p : batch) p->done = true;
            m_leading = false;
            m_queueDone.notify_all();
        }
        return mine.status;
    }

    std::unique_ptr<SqlListener> listen(const std::string&, std::function<void(const std::string&)>,
                                        std::function<void()>) override {
        return nullptr;
    }

    // The one process that opens the file keeps the nonces in memory (NonceGuard).
    bool keepsNonces() const override { return false; }

    const char* name() const override { return "SQLite"; }

    std::string lastError() const override {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        return m_lastError;
    }

    bool open(const std::string& path, int readers, std::string& error) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close_v2(db);
            return false;
        }
        m_writer = std::make_unique<SqliteConn>(db);
        sqlite3_busy_timeout(db, 5000);
        if (m_writer->plain("PRAGMA journal_mode=WAL") != SqlStatus::Ok ||
            m_writer->plain("PRAGMA synchronous=FULL") != SqlStatus::Ok ||
            m_writer->plain(kSqliteSchema) != SqlStatus::Ok ||
            m_writer->plain("PRAGMA mmap_size=2147418112") != SqlStatus::Ok ||
            m_writer->plain("PRAGMA cache_size=-65536") != SqlStatus::Ok) {
            error = "cannot set up " + path + ": " + m_writer->error();
            return false;
        }
        // Checkpoints copy the log back into the database file. Done by a thread of their own once a
        // second, they stay off the commit path; the automatic one only backs it up.
        m_writer->plain("PRAGMA wal_autocheckpoint=50000");
        sqlite3* checkpointDb = nullptr;
        if (sqlite3_open_v2(path.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            error = "cannot open " + path + " for checkpoints";
            sqlite3_close_v2(checkpointDb);
            return false;
        }
        m_checkpointConn = std::make_unique<SqliteConn>(checkpointDb);
        m_checkpointer = std::thread([this] { checkpoints(); });
        for (int i = 0; i < readers; ++i) {
            sqlite3* reader = nullptr;
            if (sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK) {
                error = "cannot open a reader of " + path;
                sqlite3_close_v2(reader);
                return false;
            }
            sqlite3_busy_timeout(reader, 5000);
            SqliteConn& added = m_readers.add(std::make_unique<SqliteConn>(reader));
            // Read pages through a memory map instead of a read() per page, with a larger cache.
            added.plain("PRAGMA mmap_size=2147418112");
            added.plain("PRAGMA cache_size=-16384");
        }
        return true;
    }

private:
    struct Pending {
        const std::function<SqlStatus(SqlConn&)>* body;
        SqlStatus status = SqlStatus::Error;
        bool done = false;
    };

    void runBatch(const std::vector<Pending*>& batch) {
        SqlStatus begun = m_writer->plain("BEGIN IMMEDIATE");
        for (int wait = 0; begun == SqlStatus::Retry && wait < 5; ++wait) begun = m_writer->plain("BEGIN IMMEDIATE");
        if (begun != SqlStatus::Ok) {
            noteError(m_writer->error());
            for (Pending* p : batch) p->status = begun;
            return;
        }
        for (Pending* p : batch) {
            p->status = SqlStatus::Retry;
            for (int attempt = 0; attempt < 3 && p->status == SqlStatus::Retry; ++attempt) {
                m_writer->plain("SAVEPOINT one");
                p->status = (*p->body)(*m_writer);
                if (p->status != SqlStatus::Ok) {
                    if (p->status == SqlStatus::Error) noteError(m_writer->error());
                    m_writer->plain("ROLLBACK TO one");
                }
                m_writer->plain("RELEASE one");
            }
        }
        if (m_writer->plain("COMMIT") != SqlStatus::Ok) {
            noteError(m_writer->error());
            m_writer->plain("ROLLBACK");
            for (Pending* p : batch)
                if (p->status == SqlStatus::Ok) p->status = SqlStatus::Error;
        }
    }

    void checkpoints() {
        std::unique_lock<std::mutex> lock(m_checkpointMutex);
        while (!m_stopping) {
            m_checkpointWake.wait_for(lock, std::chrono::seconds(1));
            if (m_stopping) break;
            lock.unlock();
            m_checkpointConn->plain("PRAGMA wal_checkpoint(PASSIVE)");
            lock.lock();
        }
    }

    void noteError(const std::string& message) {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_lastError = message;
    }

    std::mutex m_queueMutex;
    std::condition_variable m_queueDone;
    std::deque<Pending*> m_queue;
    bool m_leading = false;
    std::unique_ptr<SqliteConn> m_writer;
    std::unique_ptr<SqliteConn> m_checkpointConn;
    std::thread m_checkpointer;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_stopping = false;
    ConnectionPool<SqliteConn> m_readers;
    mutable std::mutex m_errorMutex;
    std::string m_lastError;
};

}  // namespace

std::unique_ptr<SqlDb> openSqlite(const std::string& path, int readers, std::string& error) {
    auto db = std::make_unique<SqliteDb>();
    if (!db->open(path, readers < 1 ? 1 : readers, error)) return nullptr;
    return db;
}

}  // namespace svc
