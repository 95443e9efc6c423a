// SQLite engine: WAL, synchronous=FULL (a write is on disk before it is acknowledged), one writer
// connection (with group commit, see write) and a pool of reader connections that read in parallel
// with it.
#include <sqlite3.h>

#include <array>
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

// The request nonces, in a file of their own beside the database (PATH-nonces) with one connection:
// checking a nonce is a small write that must not wait for the synced commits of the service's
// writes. synchronous=NORMAL: a committed nonce is in the file once the commit returns, so a restart
// of the service (or its kill) forgets none; only a crash of the machine could. Nonces are checked with
// group commit, like the writes: whoever finds another batch running queues its nonce for the next.
class NonceFile {
public:
    ~NonceFile() {
        for (sqlite3_stmt* stmt : m_probe) sqlite3_finalize(stmt);
        for (sqlite3_stmt* stmt : m_insert) sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
        sqlite3_close_v2(m_checkpointDb);
    }

    bool open(const std::string& path, std::string& error) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = "cannot open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
            return false;
        }
        sqlite3_busy_timeout(m_db, 5000);
        // A small page cache: the tables are random keys, so a big one would hardly be hit anyway. The
        // log file is cut back to 64 MB once checkpointed.
        if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
            !exec("PRAGMA cache_size=-8192") || !exec("PRAGMA wal_autocheckpoint=20000") ||
            !exec("PRAGMA journal_size_limit=67108864") || !exec(kSqliteNonceSchema)) {
            error = "cannot set up " + path + ": " + sqlite3_errmsg(m_db);
            return false;
        }
        for (int slot = 0; slot < NonceGuard::kSlots; ++slot) {
            std::string table = NonceGuard::table(slot);
            std::string probe = "SELECT 1 FROM " + table + " WHERE nonce = ?1";
            std::string insert = "INSERT INTO " + table + "(nonce) VALUES (?1) ON CONFLICT DO NOTHING";
            if (sqlite3_prepare_v3(m_db, probe.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_probe[slot], nullptr) !=
                    SQLITE_OK ||
                sqlite3_prepare_v3(m_db, insert.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_insert[slot], nullptr) !=
                    SQLITE_OK) {
                error = "cannot prepare the nonce statements of " + path + ": " + sqlite3_errmsg(m_db);
                return false;
            }
        }
        // Checkpoints run on a connection of their own, so they never hold up a batch.
        if (sqlite3_open_v2(path.c_str(), &m_checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            error = "cannot open " + path + " for checkpoints";
            return false;
        }
        return true;
    }

    SqlStatus use(const NonceGuard::Key& key, bool& fresh) {
        Pending mine{&key};
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queue.push_back(&mine);
        while (!mine.done) {
            if (m_leading) {
                m_queueDone.wait(lock);
                continue;
            }
            m_leading = true;
            std::vector<Pending*> batch;
            batch.swap(m_queue);
            lock.unlock();
            runBatch(batch);
            lock.lock();
            for (Pending* p : batch) p->done = true;
            m_leading = false;
            m_queueDone.notify_all();
        }
        fresh = mine.fresh;
        return mine.status;
    }

    // DELETE without WHERE frees the table's pages at once instead of deleting row by row.
    SqlStatus empty(int slot) {
        std::lock_guard<std::mutex> lock(m_dbMutex);
        return exec(("DELETE FROM " + NonceGuard::table(slot)).c_str()) ? SqlStatus::Ok : SqlStatus::Error;
    }

    // Called by one thread only.
    void checkpoint() { sqlite3_exec(m_checkpointDb, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr); }

    std::string error() {
        std::lock_guard<std::mutex> lock(m_dbMutex);
        return sqlite3_errmsg(m_db);
    }

private:
    struct Pending {
        const NonceGuard::Key* key;
        bool fresh = false;
        SqlStatus status = SqlStatus::Error;
        bool done = false;
    };

    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    static int step(sqlite3_stmt* stmt, const NonceGuard::Key& key) {
        sqlite3_bind_blob(stmt, 1, key.bytes.data(), static_cast<int>(key.bytes.size()), SQLITE_STATIC);
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    }

    // One transaction for the whole batch: a nonce twice in it is fresh the first time only.
    void runBatch(const std::vector<Pending*>& batch) {
        std::lock_guard<std::mutex> lock(m_dbMutex);
        if (!exec("BEGIN IMMEDIATE")) return;
        bool failed = false;
        for (Pending* p : batch) {
            int rc = step(m_probe[p->key->other], *p->key);
            if (rc == SQLITE_ROW) {
                p->status = SqlStatus::Ok;
                continue;
            }
            if (rc == SQLITE_DONE) rc = step(m_insert[p->key->own], *p->key);
            if (rc != SQLITE_DONE) {
                failed = true;
                break;
            }
            p->fresh = sqlite3_changes(m_db) == 1;
            p->status = SqlStatus::Ok;
        }
        if (failed || !exec("COMMIT")) {
            exec("ROLLBACK");
            for (Pending* p : batch) {
                p->status = SqlStatus::Error;
                p->fresh = false;
            }
        }
    }

    sqlite3* m_db = nullptr;
    sqlite3* m_checkpointDb = nullptr;
    std::array<sqlite3_stmt*, NonceGuard::kSlots> m_probe{}, m_insert{};
    std::mutex m_dbMutex;
    std::mutex m_queueMutex;
    std::condition_variable m_queueDone;
    std::vector<Pending*> m_queue;
    bool m_leading = false;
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

    // One read transaction for the whole body: its statements see one snapshot, and the file's locks
    // are taken and let go once rather than once a statement.
    SqlStatus read(const std::function<SqlStatus(SqlConn&)>& body) override {
        SqliteConn* conn = m_readers.take();
        SqlStatus status = conn->run("BEGIN", {}, nullptr);
        if (status == SqlStatus::Ok) {
            status = body(*conn);
            if (conn->run("COMMIT", {}, nullptr) != SqlStatus::Ok) conn->plain("ROLLBACK");
        }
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

    // The nonces are in a file of their own (NonceFile), not in the tables the readers see.
    bool noncesInStatements() const override { return false; }

    SqlStatus useNonce(const NonceGuard::Key& key, bool& fresh) override {
        SqlStatus status = m_nonces.use(key, fresh);
        if (status == SqlStatus::Error) noteError(m_nonces.error());
        return status;
    }

    SqlStatus emptyNonces(int slot) override {
        SqlStatus status = m_nonces.empty(slot);
        if (status == SqlStatus::Error) noteError(m_nonces.error());
        return status;
    }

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
        // Page caches stay small (16 MB for the writer, 8 MB a reader): writes and finds touch the pages of
        // random matches, which a bigger cache would mostly hold after one use, and the system's page
        // cache keeps the file anyway. So the service's memory is bounded whatever the size of the file.
        if (m_writer->plain("PRAGMA journal_mode=WAL") != SqlStatus::Ok ||
            m_writer->plain("PRAGMA synchronous=FULL") != SqlStatus::Ok ||
            m_writer->plain(kSqliteSchema) != SqlStatus::Ok ||
            m_writer->plain("PRAGMA cache_size=-16384") != SqlStatus::Ok) {
            error = "cannot set up " + path + ": " + m_writer->error();
            return false;
        }
        // Checkpoints copy the log back into the database file. Done by a thread of their own once a
        // second, they stay off the commit path; the automatic one only backs it up.
        m_writer->plain("PRAGMA wal_autocheckpoint=50000");
        if (!m_nonces.open(path + "-nonces", error)) return false;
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
            // No memory map: each connection would map the whole file, and the service's resident memory
            // would count the file once per connection. Pages come from the page cache instead.
            m_readers.add(std::make_unique<SqliteConn>(reader)).plain("PRAGMA cache_size=-8192");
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
            m_nonces.checkpoint();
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
    NonceFile m_nonces;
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
