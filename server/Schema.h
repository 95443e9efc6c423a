// The tables of the service, once per engine. Both engines hold the same tables and columns; they
// differ in id columns and in where the request nonces are (NonceGuard.h): PostgreSQL keeps their
// tables unlogged in the database, SQLite in a file of their own beside the database (kSqliteNonceSchema),
// so checking a nonce never waits for the synced commits of the service's writes.
//
//   users      one row per account; `pick` is a random number that GetAllUsers samples from
//   sessions   SHA-256 of each session token, its user and its expiry
//   records    the documents; a match (a "game_id" in a "games_" collection) has one record per
//              (db, game_id) and `pa`/`pb` hold its two players in sorted order
//   links      which collection holds which record, in insertion order (id)
//   doc_keys   one row per (link, top-level string member): a 64-bit hash of (db, collection, member
//              name, value); a find looks the hash up and checks the member in the text
//   scores     one row per (list, user): the best score, its ranking value and when it was posted
//   devices    push devices: SHA-256 of the device token, a public id, owner and type
//   messages   queued push messages per device
//   buckets    token buckets of the sign-in rate limits
//   proofs     verified proofs: one per (db, game_id, player, round) of a match round, and each
//              player's best finished stop (db and game_id "", round 0), with the texts the replay gave
//   provider_links  accounts made from an identity provider's sign-in: (provider, its user id) -> user
//   nonces_N   request nonces of one generation (16-byte keys)
#pragma once

namespace svc {

extern const char* const kSqliteSchema;
extern const char* const kPostgresSchema;
// Run after kPostgresSchema: brings a database of an earlier version up to it.
extern const char* const kPostgresUpgrade;
extern const char* const kSqliteNonceSchema;

}  // namespace svc
