// What the service keeps, as operations: accounts and sessions, sign-in rate limits, documents with
// their links and key index, top lists, push devices and queues, and request nonces. Each operation is
// one read or one write transaction of the SqlDb, so an acknowledged change is durable and a refused one
// changed nothing. Where the engines differ the Store follows the SqlDb's capabilities (whether nonces
// can be written in the statements that read, announcing queued messages to other processes); callers
// never learn which engine runs.
//
// Documents. A document with a top-level string member "game_id" in a collection "games_<name>" is a
// match: it is kept as one record per (database, game_id), and every collection that holds the match
// links to that record, so writing it through either player's collection changes the one record and the
// copies cannot differ. Each record has a revision that grows with every change; an update whose text
// equals the stored text changes nothing. Who may write: see `allowedWriter` in Store.cpp.
#pragma once

#include <cJSON.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/MatchGuard.h"
#include "server/NonceGuard.h"
#include "server/SqlDb.h"

namespace svc {

// Illegal: a match write that is not a legal move (the guard says why).
enum class Outcome { Ok, NotFound, Taken, Stale, Forbidden, Invalid, Conflict, Limited, Internal, Illegal };

struct UserRow {
    int64_t id = 0;
    std::string name, email, passwordHash;
};

struct DocRow {
    std::string id;
    int64_t revision = 0;
    std::string json;
};

struct DeviceRow {
    int64_t id = 0;
    std::string publicId, userName, type;
};

struct MessageRow {
    std::string id;
    std::string payload;  // JSON object text
};

struct ScoreRow {
    std::string user;
    double score = 0.0;
};

class Store {
public:
    explicit Store(SqlDb& db);
    // The engine's name, for the service log.
    const char* engineName() const { return m_db.name(); }

    // Accounts and sessions. Session tokens are given as their SHA-256.
    Outcome createUser(const std::string& name, const std::string& email, const std::string& passwordHash, int64_t pick,
                       const std::string& tokenHash, int64_t now, UserRow& out);
    Outcome userByName(const std::string& name, UserRow& out);
    Outcome createSession(int64_t userId, const std::string& tokenHash, int64_t now);
    Outcome sessionUser(const std::string& tokenHash, int64_t now, UserRow& out);
    Outcome deleteSession(const std::string& tokenHash);
    Outcome sampleUserNames(int64_t start, size_t count, std::vector<std::string>& out);
    // Accounts bound to an identity provider's user (`subject`), in StoreProviderLinks.cpp. An account
    // made this way has no password. `providerAccount`: the bound account, NotFound when none.
    Outcome providerAccount(const std::string& provider, const std::string& subject, UserRow& out);
    // Binds `userId` to the subject; Taken when the subject is already bound (to any account).
    Outcome bindProviderAccount(const std::string& provider, const std::string& subject, int64_t userId);
    // Removes an account made for a binding that lost a race, with its sessions; only one without a
    // password and without a binding.
    Outcome dropUnboundAccount(int64_t userId);
    // Unlinks the device from `user` and empties its queue; NotFound for an unknown device,
    // Forbidden when another account holds it.
    Outcome unlinkDevice(const std::string& tokenHash, const std::string& user);

    // One token from the bucket `key` (capacity `burst`, refilled `burst` per `periodSeconds`);
    // Limited with the seconds until the next token otherwise.
    Outcome takeToken(const std::string& key, double burst, double periodSeconds, int64_t nowMs, double& retryAfter);
    // Uses up a request nonce, kept until `expires`: Ok the first time, Stale when it was seen before.
    Outcome useNonce(const std::string& nonce, int64_t expires, int64_t now);
    // useNonce and sessionUser together (one round trip where the engine can); `fresh` tells the
    // nonce's fate, the outcome is the session's.
    Outcome nonceAndSession(const std::string& nonce, int64_t expires, const std::string& tokenHash, int64_t now,
                            bool& fresh, UserRow& out);
    // A find by key of a signed call with a session: the nonce, the session and the find together
    // (one statement where the engine can). The outcome is the find's, valid when `call` says the
    // nonce was fresh and the session is signed in.
    struct SignedCall {
        bool fresh = false, signedIn = false;
        UserRow user;
    };
    Outcome signedFindByKey(const std::string& nonce, int64_t expires, const std::string& tokenHash, int64_t now,
                            const std::string& db, const std::string& collection, const std::string& key,
                            const std::string& value, SignedCall& call, std::vector<DocRow>& out);

    // Checks every write of a match record from now on (null: any write the players make is kept).
    void setMatchGuard(MatchGuard* guard) { m_guard = guard; }

    // Documents; `parsed` is the parsed `text`, `caller` the signed-in user name. An Illegal outcome
    // puts the guard's reason in `refusal`.
    Outcome insertDocument(const std::string& db, const std::string& collection, const std::string& text,
                           const cJSON* parsed, const std::string& caller, DocRow& out, std::string* refusal = nullptr);
    Outcome findAll(const std::string& db, const std::string& collection, const std::string& caller,
                    std::vector<DocRow>& out);
    Outcome findByKey(const std::string& db, const std::string& collection, const std::string& key,
                      const std::string& value, const std::string& caller, std::vector<DocRow>& out);
    Outcome updateByKey(const std::string& db, const std::string& collection, const std::string& key,
                        const std::string& value, const std::string& text, const cJSON* parsed,
                        const std::string& caller, std::optional<int64_t> ifMatch, std::vector<DocRow>& out,
                        std::string* refusal = nullptr);
    Outcome deleteDocument(const std::string& db, const std::string& collection, const std::string& id,
                           const std::string& caller);

    // Top lists; `ascending` is the list's order (lower is better).
    Outcome saveScore(const std::string& list, const std::string& user, double score, bool ascending, int64_t postedUs,
                      double& kept);
    Outcome topScores(const std::string& list, size_t limit, std::vector<ScoreRow>& out);

    // Push devices and queues. Device tokens are given as their SHA-256.
    Outcome newDevice(const std::string& tokenHash, const std::string& publicId, int64_t now);
    Outcome registerDevice(const std::string& tokenHash, const std::string& user, const std::string& type,
                           DeviceRow& out);
    Outcome deviceByToken(const std::string& tokenHash, DeviceRow& out);
    Outcome sharesMatch(const std::string& a, const std::string& b);
    // Queues the payload for every device of `user` (at most `cap` kept per device); `devices`
    // receives them. The commit tells the other processes sharing the database (listenForMessages).
    Outcome queueMessage(const std::string& user, const std::string& payload, int64_t now, size_t cap,
                         std::vector<DeviceRow>& devices);
    Outcome fetchMessages(int64_t deviceId, int64_t since, size_t limit, std::vector<MessageRow>& out);
    Outcome ackMessages(int64_t deviceId, const std::vector<int64_t>& ids);
    // Hears the messages other service processes queue: `wake` with each device id, `wakeAll` when some
    // may have been missed. Null where no other process shares the database; destroying it stops it.
    std::unique_ptr<SqlListener> listenForMessages(std::function<void(int64_t deviceId)> wake,
                                                   std::function<void()> wakeAll);

    // Drops expired sessions, nonces (a generation at a time), messages and idle buckets.
    void purge(int64_t now, int64_t messageMaxAge);

    // Loads documents without the request path (benchmark seeding): each (collection, text) pair is
    // inserted as by insertDocument with the owner of the collection as caller.
    Outcome bulkInsert(const std::string& db, const std::vector<std::pair<std::string, std::string>>& docs);

private:
    Outcome sessionAfterNonce(const NonceGuard::Key& key, const std::string& tokenHash, int64_t now, bool& fresh,
                              UserRow& out);
    void renewIfDue(const std::string& tokenHash, int64_t renewed, int64_t now);

    SqlDb& m_db;
    MatchGuard* m_guard = nullptr;
};

const char* outcomeName(Outcome outcome);

// The 64-bit key of a top-level string member `name` = `value` of a document in (db, collection), as
// the doc_keys table holds it, and the query a find runs ($1 key hash, $2 db, $3 collection).
int64_t documentKeyHash(const std::string& db, const std::string& collection, const char* name, const char* value);
extern const char* const kFindByKeySql;
// The one statement of a signed find on an engine that writes nonces in statements: $1 the nonce (as
// NonceGuard's bytea literal), $2 the token hash, $3 the key hash, $4 db, $5 collection, $6 its owner.
std::string signedFindSql(const NonceGuard::Key& nonce);
// The query of FindAllDocuments ($1 db, $2 collection).
extern const char* const kFindAllSql;

}  // namespace svc
