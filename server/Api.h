// The service's operations over HTTP: routing, the request signature, the session, and one handler per
// call of the protocol (docs/cloud-protocol.md). Handlers report a typed failure through `fail`, which
// is the one place a failure becomes a status and a JSON body.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "server/EntityTags.h"
#include "server/GuestQuota.h"
#include "server/Http.h"
#include "server/IdentityProvider.h"
#include "server/PasswordHasher.h"
#include "server/ProofStore.h"
#include "server/PushWaiters.h"
#include "server/RefereePool.h"
#include "server/StorageHealth.h"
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
    GuestQuota guestQuota;                  // what another player may insert into one's match collection
    const StorageHealth* health = nullptr;  // answered by GET /v1/health
    size_t maxProofBytes = 48 * 1024;       // of a proof's base64 text
    IdentityProviderConfig identity;        // Facebook sign-in; off while its address is empty
};

class Api {
public:
    // `writers` runs the calls that write, so that HTTP threads never wait on a commit.
    Api(ApiConfig config, Store& store, PasswordHasher& hasher, PushWaiters& waiters, TaskPool& writers);
    void handle(const Request& request, Reply reply);
    // Proofs: `proofs` answers what the service has verified; with a `referee` the service replays
    // proofs, and rounds and top-list scores must be backed by them. Without it (or without both),
    // POST /v1/proofs answers 404 and scores are kept as posted.
    void useProofs(ProofStore* proofs, RefereePool* referee) {
        m_proofs = proofs;
        m_referee = referee;
    }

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
    void facebookSignIn(Call& call);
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
    bool scoreBacked(Call& call, const std::string& list, double& score);
    void postProof(Call& call);
    void getProof(Call& call);
    void newDevice(Call& call);
    void registerDevice(Call& call);
    void unlinkDevice(Call& call);
    void sendPush(Call& call);
    void fetchMessages(Call& call);
    void ackMessages(Call& call);
    void serveStatic(Call& call);
    void health(Call& call);

    ApiConfig m_config;
    Store& m_store;
    PasswordHasher& m_hasher;
    PushWaiters& m_waiters;
    TaskPool& m_writers;
    EntityTags m_tags;  // of the static files
    ProofStore* m_proofs = nullptr;
    RefereePool* m_referee = nullptr;
    IdentityProvider m_identity;
};

}  // namespace svc
