// The service's operations over HTTP: routing, the request signature, the session, and one handler per
// call of the protocol (docs/cloud-protocol.md). Handlers report a typed failure through `fail`, which
// is the one place a failure becomes a status and a JSON body.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "server/EntityTags.h"
#include "server/Http.h"
#include "server/PasswordHasher.h"
#include "server/PushWaiters.h"
#include "server/Store.h"
#include "server/TaskPool.h"

namespace svc {

struct ApiConfig {
    std::string apiKey;     // 64 hex characters
    std::string secretKey;  // its 32 bytes, decoded
    std::set<std::string> ascendingLists{"fastest_pitstop", "best_match_avg"};
    // Sign-in rate limits: attempts per minute per address and per account (also the bucket sizes).
    double addressPerMinute = 10;
    double accountPerMinute = 5;
    bool trustForwardedFor = false;  // behind a proxy: the client address is X-Forwarded-For's last hop
    std::string staticRoot;          // real path of --static, or ""
    std::string webRoot;             // real path of --web (served under /play/), or ""
    int64_t signatureWindow = 300;
    int64_t messageMaxAge = 30 * 86400;
    size_t queueCap = 100;
    size_t maxWaitSeconds = 60;
};

class Api {
public:
    // `writers` runs the calls that write, so that HTTP threads never wait on a commit.
    Api(ApiConfig config, Store& store, PasswordHasher& hasher, PushWaiters& waiters, TaskPool& writers);
    void handle(const Request& request, Reply reply);

    struct Call;  // one request on its way through the handlers

private:
    using Handler = void (Api::*)(Call&);

    bool verifySignature(const Request& request, std::string& why, int64_t& nonceExpires);
    bool admit(Call& call, bool needsSession, int64_t nonceExpires);
    std::string clientAddress(const Request& request) const;
    Outcome rateLimit(const std::string& address, const std::string& account, double& retryAfter);

    void createUser(Call& call);
    void authenticate(Call& call);
    void signOut(Call& call);
    void getUser(Call& call);
    void getAllUsers(Call& call);
    void insertDocument(Call& call);
    void findAll(Call& call);
    void findByKey(Call& call);
    // findByKey with the nonce and the session checked in the same store operation.
    void signedFindByKey(Call& call, int64_t nonceExpires);
    void updateByKey(Call& call);
    void deleteDocument(Call& call);
    void saveScore(Call& call);
    void topScores(Call& call);
    void newDevice(Call& call);
    void registerDevice(Call& call);
    void sendPush(Call& call);
    void fetchMessages(Call& call);
    void ackMessages(Call& call);
    void serveStatic(Call& call);

    ApiConfig m_config;
    Store& m_store;
    PasswordHasher& m_hasher;
    PushWaiters& m_waiters;
    TaskPool& m_writers;
    EntityTags m_tags;  // of the static files
};

}  // namespace svc
