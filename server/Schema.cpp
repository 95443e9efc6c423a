/*
 * Holds the SQL scripts that create the service's tables on SQLite and PostgreSQL. Each CREATE has
 * IF NOT EXISTS, so a script can run again on a database that already has its tables: it adds what
 * is absent but never alters an existing table, and a new column therefore needs an upgrade step
 * of its own. The two main scripts must keep the same tables and columns, since shared queries run
 * on both. kPostgresUpgrade fills nonces_0 to nonces_2, so kPostgresSchema has to run first.
 */
#include "server/Schema.h"

#include "server/NonceGuard.h"

namespace svc {

// The scripts write these constants out as literals: three tables per engine, and (expires / 600)
// % 3 in the upgrade to choose one. For example, expires 6000 gives 10 % 3 = 1, so the nonce goes
// to nonces_1, and 6600 gives 11 % 3 = 2, so nonces_2. Changing either constant means changing the
// SQL with it, or nonces would be moved to a table where NonceGuard does not look for them.
static_assert(NonceGuard::kGenerationSeconds == 600 && NonceGuard::kSlots == 3,
              "the nonce tables and the upgrade below follow NonceGuard's generations");

// The index on lower(name) makes names unique regardless of ASCII case, so "Ann" and "ann" cannot
// both exist; the UNIQUE on name alone would let them. In records, game_id may be NULL, and NULLs
// count as distinct, so UNIQUE(db, game_id) limits only records that have one. AUTOINCREMENT keeps
// the id of a deleted row from being given out again, so ids keep rising in insertion order. The
// key of doc_keys is the pair, so several links may share one hash, and WITHOUT ROWID stores the
// rows in that key's own tree.
const char* const kSqliteSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL,
  pw_hash TEXT NOT NULL, pick INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS users_pick ON users(pick);
CREATE UNIQUE INDEX IF NOT EXISTS users_name_folded ON users(lower(name));
CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,
  expires INTEGER NOT NULL, renewed INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, game_id TEXT, pa TEXT, pb TEXT,
  json TEXT NOT NULL, revision INTEGER NOT NULL, UNIQUE(db, game_id));
CREATE INDEX IF NOT EXISTS records_players ON records(pa, pb);
CREATE TABLE IF NOT EXISTS links(id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT NOT NULL, collection TEXT NOT NULL,
  record_id INTEGER NOT NULL, UNIQUE(db, collection, record_id));
CREATE INDEX IF NOT EXISTS links_record ON links(record_id);
CREATE TABLE IF NOT EXISTS doc_keys(khash INTEGER NOT NULL, link_id INTEGER NOT NULL,
  PRIMARY KEY(khash, link_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(list TEXT NOT NULL, user_name TEXT NOT NULL, score REAL NOT NULL,
  rank_value REAL NOT NULL, posted INTEGER NOT NULL, PRIMARY KEY(list, user_name));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(list, rank_value, posted);
CREATE TABLE IF NOT EXISTS devices(id INTEGER PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL, user_name TEXT, type TEXT, created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS devices_user ON devices(user_name);
CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, device_id INTEGER NOT NULL, payload TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS messages_device ON messages(device_id, id);
CREATE INDEX IF NOT EXISTS messages_created ON messages(created);
CREATE TABLE IF NOT EXISTS buckets(bkey TEXT PRIMARY KEY, tokens REAL NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS proofs(id INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL, kind TEXT NOT NULL,
  db TEXT NOT NULL, game_id TEXT NOT NULL, round INTEGER NOT NULL, proof TEXT NOT NULL, total TEXT NOT NULL,
  loose_nuts TEXT NOT NULL, detail TEXT NOT NULL, outcome TEXT NOT NULL, total_value REAL NOT NULL,
  created INTEGER NOT NULL, UNIQUE(db, game_id, player, round));
CREATE INDEX IF NOT EXISTS proofs_player ON proofs(player, kind);
CREATE INDEX IF NOT EXISTS records_pb ON records(pb);
CREATE TABLE IF NOT EXISTS provider_links(provider TEXT NOT NULL, subject TEXT NOT NULL, user_id INTEGER NOT NULL,
  PRIMARY KEY(provider, subject));
)SQL";

// Types are chosen to match SQLite's ranges: PostgreSQL's INTEGER has 32 bits and its REAL 4
// bytes, hence BIGINT and DOUBLE PRECISION. COLLATE "C" makes lower() fold ASCII letters only, as
// SQLite's built-in lower() does, so both engines agree on which names clash. The nonce tables are
// UNLOGGED: inserts skip the write-ahead log, and PostgreSQL empties such tables after a crash, so
// nothing that has to last belongs in them.
const char* const kPostgresSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL,
  pw_hash TEXT NOT NULL, pick BIGINT NOT NULL, created BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS users_pick ON users(pick);
CREATE UNIQUE INDEX IF NOT EXISTS users_name_folded ON users((lower(name COLLATE "C")));
CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL,
  expires BIGINT NOT NULL, renewed BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE TABLE IF NOT EXISTS records(id BIGSERIAL PRIMARY KEY, db TEXT NOT NULL, game_id TEXT, pa TEXT, pb TEXT,
  json TEXT NOT NULL, revision BIGINT NOT NULL, UNIQUE(db, game_id));
CREATE INDEX IF NOT EXISTS records_players ON records(pa, pb);
CREATE TABLE IF NOT EXISTS links(id BIGSERIAL PRIMARY KEY, db TEXT NOT NULL, collection TEXT NOT NULL,
  record_id BIGINT NOT NULL, UNIQUE(db, collection, record_id));
CREATE INDEX IF NOT EXISTS links_record ON links(record_id);
CREATE TABLE IF NOT EXISTS doc_keys(khash BIGINT NOT NULL, link_id BIGINT NOT NULL, PRIMARY KEY(khash, link_id));
CREATE TABLE IF NOT EXISTS scores(list TEXT NOT NULL, user_name TEXT NOT NULL, score DOUBLE PRECISION NOT NULL,
  rank_value DOUBLE PRECISION NOT NULL, posted BIGINT NOT NULL, PRIMARY KEY(list, user_name));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(list, rank_value, posted);
CREATE TABLE IF NOT EXISTS devices(id BIGSERIAL PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL, user_name TEXT, type TEXT, created BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS devices_user ON devices(user_name);
CREATE TABLE IF NOT EXISTS messages(id BIGSERIAL PRIMARY KEY, device_id BIGINT NOT NULL, payload TEXT NOT NULL,
  created BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS messages_device ON messages(device_id, id);
CREATE INDEX IF NOT EXISTS messages_created ON messages(created);
CREATE TABLE IF NOT EXISTS buckets(bkey TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL, updated BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS provider_links(provider TEXT NOT NULL, subject TEXT NOT NULL, user_id BIGINT NOT NULL,
  PRIMARY KEY(provider, subject));
CREATE TABLE IF NOT EXISTS proofs(id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, kind TEXT NOT NULL,
  db TEXT NOT NULL, game_id TEXT NOT NULL, round BIGINT NOT NULL, proof TEXT NOT NULL, total TEXT NOT NULL,
  loose_nuts TEXT NOT NULL, detail TEXT NOT NULL, outcome TEXT NOT NULL, total_value DOUBLE PRECISION NOT NULL,
  created BIGINT NOT NULL, UNIQUE(db, game_id, player, round));
CREATE INDEX IF NOT EXISTS proofs_player ON proofs(player, kind);
CREATE INDEX IF NOT EXISTS records_pb ON records(pb);
CREATE UNLOGGED TABLE IF NOT EXISTS nonces_0(nonce BYTEA PRIMARY KEY);
CREATE UNLOGGED TABLE IF NOT EXISTS nonces_1(nonce BYTEA PRIMARY KEY);
CREATE UNLOGGED TABLE IF NOT EXISTS nonces_2(nonce BYTEA PRIMARY KEY);
)SQL";

// Databases made before the nonces moved to tables per generation: the nonces still in the window
// move over (by the generation of their expiry, as NonceGuard has it), and the old table goes.
const char* const kPostgresUpgrade = R"SQL(
DO $$
DECLARE
  now_s BIGINT := extract(epoch FROM now())::BIGINT;
BEGIN
  IF to_regclass('nonces') IS NOT NULL THEN
    INSERT INTO nonces_0 SELECT decode(nonce, 'hex') FROM nonces WHERE expires >= now_s AND (expires / 600) % 3 = 0
      ON CONFLICT DO NOTHING;
    INSERT INTO nonces_1 SELECT decode(nonce, 'hex') FROM nonces WHERE expires >= now_s AND (expires / 600) % 3 = 1
      ON CONFLICT DO NOTHING;
    INSERT INTO nonces_2 SELECT decode(nonce, 'hex') FROM nonces WHERE expires >= now_s AND (expires / 600) % 3 = 2
      ON CONFLICT DO NOTHING;
    DROP TABLE nonces;
  END IF;
END $$;
)SQL";

// A row has no expiry column: the table it is in stands for its generation, and a whole generation
// goes by emptying that table. The primary key turns a second insert of the same nonce into a
// conflict. Nonces must be bound as blobs, because SQLite never treats a text value as equal to a
// blob.
const char* const kSqliteNonceSchema = R"SQL(
CREATE TABLE IF NOT EXISTS nonces_0(nonce BLOB PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS nonces_1(nonce BLOB PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS nonces_2(nonce BLOB PRIMARY KEY) WITHOUT ROWID;
)SQL";

}  // namespace svc
