/*
 * Takes each HTTP request from arrival to a handler or a refusal, and builds the JSON replies for
 * both. Paths outside /v1 go to the static files and the health call is answered unsigned; the
 * rest must pass verifySignature before the route table is consulted. A matching route then goes
 * through admit, which spends the nonce and checks the session, and then through body parsing.
 * Reads run on the calling thread, while writes are queued on the writer pool with their own
 * copies of the request state. A step that refuses has already sent the reply, so its caller only
 * returns.
 */
#include "server/Api.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "protocol/RequestSignature.h"
#include "server/ApiCall.h"
#include "server/ClockSkew.h"
#include "server/Log.h"

namespace svc {

// Whole seconds, the unit in which signature time stamps, nonce expiry and sessions are compared.
int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Milliseconds for the token buckets of rateLimit, where whole seconds would be too coarse to
// refill smoothly.
int64_t unixNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Response jsonResponse(int status, const cJSON* body) {
    Response r;
    r.status = status;
    r.body = print(body);
    return r;
}

// Uses the enum value as an index into the table, so the rows must stand in the order of Failure.
// An empty message selects the row's standard text.
Response failure(Failure f, std::string_view message, double retryAfter) {
    struct Row {
        int status;
        const char* text;
    };
    static const Row rows[] = {
        {400, "bad request"},
        {400, "name taken"},
        {401, "bad signature"},
        {401, "not signed in"},
        {403, "not allowed"},
        {404, "not found"},
        {404, "wrong name or password"},
        {405, "method not allowed"},
        {409, "conflict"},
        {409, "stale revision"},
        {413, "body too large"},
        {422, "not a legal move"},
        {429, "too many attempts"},
        {500, "internal error"},
        {503, "busy, try again"},
        {422, "invalid input"},
        {431, "request head too large"},
    };
    // This checks only the number of rows: swapping two still compiles and would send the wrong
    // status. It counts up to HeadTooLarge, so that has to stay the last value of the enum.
    static_assert(sizeof rows / sizeof rows[0] == static_cast<size_t>(Failure::HeadTooLarge) + 1,
                  "one row per failure, in the enum's order");
    const Row& row = rows[static_cast<int>(f)];
    Response r;
    r.status = row.status;
    r.body = errorBody(message.empty() ? std::string_view(row.text) : message);
    if (f == Failure::RateLimited || f == Failure::Busy) {
        // The header takes whole seconds, so the wait is rounded up and is at least 1: 2.1 becomes
        // 3, and the default 0 becomes 1.
        long seconds = static_cast<long>(std::ceil(retryAfter));
        r.headers.emplace_back("Retry-After", std::to_string(seconds < 1 ? 1 : seconds));
    }
    return r;
}

// Ok has no failure of its own and ends up as Internal, so callers must test for Ok first. Invalid
// from the store becomes BadRequest (400), not the 422 of Failure::Invalid.
Failure failureOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::NotFound: return Failure::NotFound;
        case Outcome::Taken: return Failure::NameTaken;
        case Outcome::Stale: return Failure::Stale;
        case Outcome::Forbidden: return Failure::Forbidden;
        case Outcome::Invalid: return Failure::BadRequest;
        case Outcome::Conflict: return Failure::Conflict;
        case Outcome::Limited: return Failure::RateLimited;
        case Outcome::Illegal: return Failure::Unprocessable;
        case Outcome::Ok:
        case Outcome::Internal: break;
    }
    return Failure::Internal;
}

// On false the 400 has already been sent, and the caller must not reply again. Handlers of routes
// with takesBody can therefore rely on body being an object, though not on its members.
bool Api::Call::objectBody() {
    JsonCheck check = parseBounded(request.body, body);
    if (check != JsonCheck::Ok) {
        fail(Failure::BadRequest, jsonCheckMessage(check));
        return false;
    }
    if (!cJSON_IsObject(body.get())) {
        fail(Failure::BadRequest, "body must be a JSON object");
        return false;
    }
    return true;
}

// The status alone tells a monitor the result, 200 or 503; the failure details are added only
// while storage is failing. Without a configured health source a default State is reported.
void Api::health(Call& call) {
    StorageHealth::State state = m_config.health ? m_config.health->state() : StorageHealth::State{};
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "storage", state.ok ? "ok" : "failing");
    if (!state.ok) {
        cJSON_AddNumberToObject(body.get(), "failing_since", static_cast<double>(state.failingSince));
        cJSON_AddNumberToObject(body.get(), "failures", static_cast<double>(state.failures));
    }
    call.reply(jsonResponse(state.ok ? 200 : 503, body.get()));
}

// m_identity reads m_config.identity because the parameter has been moved from by then; this
// relies on m_config being declared before m_identity. The store, hasher, waiters and pool are
// kept as references and must outlive this object.
Api::Api(ApiConfig config, Store& store, PasswordHasher& hasher, PushWaiters& waiters, TaskPool& writers)
    : m_config(std::move(config)),
      m_store(store),
      m_hasher(hasher),
      m_waiters(waiters),
      m_writers(writers),
      m_identity(m_config.identity) {}

// Checks run from presence to key, format, signature and finally time, and `why` gets the reason
// for the log. The nonce is only checked for its form here; admit spends it.
bool Api::verifySignature(const Request& request, std::string& why, int64_t& nonceExpires) {
    const std::string* key = request.header("x-torvalo-key");
    const std::string* time = request.header("x-torvalo-time");
    const std::string* nonce = request.header("x-torvalo-nonce");
    const std::string* signature = request.header("x-torvalo-signature");
    if (!key || !time || !nonce || !signature) {
        why = "missing signature headers";
        return false;
    }
    // Compared in constant time so that the response time does not show how much of the key was
    // right.
    if (!equalConstantTime(*key, m_config.apiKey)) {
        why = "unknown key";
        return false;
    }
    if (!isHex(*nonce, 32) || !isHex(*signature, 64) || time->empty() || time->size() > 20) {
        why = "malformed signature headers";
        return false;
    }
    // The signature covers method, target, time, nonce and body, so changing one of them
    // invalidates it. It is checked before the time stamp, so only a caller holding the secret
    // gets the clock skew answer.
    if (!tvo::protocol::RequestSignature::matches(m_config.secretKey, request.method, request.target, *time, *nonce,
                                                  request.body, *signature)) {
        why = "wrong signature";
        return false;
    }
    char* end = nullptr;
    long long stamp = std::strtoll(time->c_str(), &end, 10);
    int64_t now = unixNow();
    // Trailing non-digits in the time stamp are reported as clock skew too. handle compares `why`
    // with this same constant to choose its reply.
    if (*end != '\0' || stamp < now - m_config.signatureWindow || stamp > now + m_config.signatureWindow) {
        why = kClockSkewWhy;
        return false;
    }
    // The nonce has to be remembered for as long as its time stamp is accepted. With a window of
    // 300, stamp 1000 passes from 700 to 1300, so the nonce expires at 1300; later the time check
    // refuses a replay.
    nonceExpires = stamp + m_config.signatureWindow;
    return true;
}

// The nonce of a well-signed request is used up here, and the session checked when the call needs one
// (the Store does both in one round trip where it can).
bool Api::admit(Call& call, bool needsSession, int64_t nonceExpires) {
    // Dereferenced without a test because verifySignature has already required this header.
    const std::string& nonce = *call.request.header("x-torvalo-nonce");
    const std::string* auth = call.request.header("authorization");
    const std::string prefix = "Bearer ";
    // The prefix comparison must come first: it proves the header is long enough for substr, which
    // throws when the start lies past the end.
    bool bearer = auth && auth->compare(0, prefix.size(), prefix) == 0 && isHex(auth->substr(prefix.size()), 64);
    int64_t now = unixNow();
    auto refuse = [&call](Failure f) {
        if (f == Failure::BadSignature) logLine("refused %s request: replayed", call.request.method.c_str());
        call.fail(f);
        return false;
    };
    if (needsSession && bearer) {
        bool fresh = false;
        // Only the token's SHA-256 goes to the store, matching how sessions are created.
        Outcome o = m_store.nonceAndSession(nonce, nonceExpires, sha256Hex(auth->substr(prefix.size())), now, fresh,
                                            call.user);
        // A storage failure is ruled out before `fresh` is read, since its initial false would
        // otherwise pass for a replay.
        if (o == Outcome::Internal) return refuse(Failure::Internal);
        if (!fresh) return refuse(Failure::BadSignature);
        return o == Outcome::Ok || refuse(Failure::NotSignedIn);
    }
    // Reached when no session is needed or no well-formed token came. The nonce is spent in both
    // cases, even if the request is then refused as not signed in.
    switch (m_store.useNonce(nonce, nonceExpires, now)) {
        case Outcome::Ok: break;
        case Outcome::Stale: return refuse(Failure::BadSignature);
        default: return refuse(Failure::Internal);
    }
    return !needsSession || refuse(Failure::NotSignedIn);
}

// Takes the last entry because the nearest proxy appends it, while earlier ones can be made up by
// the client: "a, b" gives "b". A blank last entry falls back to the connection's address.
std::string Api::clientAddress(const Request& request) const {
    if (m_config.trustForwardedFor) {
        if (const std::string* forwarded = request.header("x-forwarded-for")) {
            size_t comma = forwarded->rfind(',');
            std::string last = comma == std::string::npos ? *forwarded : forwarded->substr(comma + 1);
            size_t a = last.find_first_not_of(' '), b = last.find_last_not_of(' ');
            if (a != std::string::npos) return last.substr(a, b - a + 1);
        }
    }
    return request.clientAddress;
}

// The address bucket is drawn first, and if it refuses, the account bucket is left untouched. An
// empty account, as in Facebook sign-in, limits by address only.
Outcome Api::rateLimit(const std::string& address, const std::string& account, double& retryAfter) {
    int64_t now = unixNowMs();
    Outcome o = m_store.takeToken("a:" + address, m_config.addressPerMinute, 60.0, now, retryAfter);
    if (o != Outcome::Ok || account.empty()) return o;
    // Per account and address: attempts on a name from one address never lock its owner out elsewhere.
    return m_store.takeToken("u:" + account + "\n" + address, m_config.accountPerMinute, 60.0, now, retryAfter);
}

namespace {

struct Route {
    const char* method;
    std::vector<const char*> shape;  // "*" matches any one segment
    bool needsSession;
    bool takesBody;
    bool writes;  // runs on the writer pool
};

}  // namespace

void Api::handle(const Request& request, Reply reply) {
    // Call refers to the request without copying it, so this object is valid only while handle's
    // caller keeps the request.
    Call call{request, std::move(reply), {}, {}};
    const auto& seg = request.parsed.segments;
    if (seg.empty() || seg[0] != "v1") {
        serveStatic(call);
        return;
    }
    // For the operator's monitor: unsigned, and it reveals only whether the storage works.
    if (seg.size() == 2 && seg[1] == "health" && request.method == "GET") {
        health(call);
        return;
    }
    std::string why;
    int64_t nonceExpires = 0;
    if (!verifySignature(request, why, nonceExpires)) {
        logLine("refused %s request: %s", request.method.c_str(), why.c_str());
        // A well-signed request with a time stamp outside the window: the device's clock is off.
        if (why == kClockSkewWhy) return call.reply(clockSkewRefusal(unixNow()));
        call.fail(Failure::BadSignature);
        return;
    }
    struct Entry {
        Route route;
        Handler handler;
    };
    static const std::vector<Entry> routes = {
        {{"POST", {"v1", "users"}, false, true, true}, &Api::createUser},
        {{"GET", {"v1", "users"}, true, false, false}, &Api::getAllUsers},
        {{"GET", {"v1", "users", "*"}, true, false, false}, &Api::getUser},
        {{"POST", {"v1", "sessions"}, false, true, true}, &Api::authenticate},
        {{"DELETE", {"v1", "sessions"}, true, false, true}, &Api::signOut},
        {{"POST", {"v1", "sessions", "facebook"}, false, true, true}, &Api::facebookSignIn},
        {{"POST", {"v1", "db", "*", "*"}, true, true, true}, &Api::insertDocument},
        {{"GET", {"v1", "db", "*", "*"}, true, false, false}, &Api::findAll},
        {{"GET", {"v1", "db", "*", "*", "find"}, true, false, false}, &Api::findByKey},
        {{"PUT", {"v1", "db", "*", "*", "find"}, true, true, true}, &Api::updateByKey},
        {{"DELETE", {"v1", "db", "*", "*", "docs", "*"}, true, false, true}, &Api::deleteDocument},
        {{"POST", {"v1", "scores", "*"}, true, true, true}, &Api::saveScore},
        {{"GET", {"v1", "scores", "*"}, true, false, false}, &Api::topScores},
        // The replay waits on the referee pool, not here: the handler only queues it.
        {{"POST", {"v1", "proofs"}, true, true, false}, &Api::postProof},
        {{"GET", {"v1", "proofs", "*", "*", "*", "*"}, true, false, false}, &Api::getProof},
        {{"POST", {"v1", "push", "registrations"}, false, false, true}, &Api::newDevice},
        {{"POST", {"v1", "push", "devices"}, true, true, true}, &Api::registerDevice},
        {{"DELETE", {"v1", "push", "devices", "*"}, true, false, true}, &Api::unlinkDevice},
        {{"POST", {"v1", "push", "messages"}, true, true, true}, &Api::sendPush},
        {{"GET", {"v1", "push", "devices", "*", "messages"}, false, false, false}, &Api::fetchMessages},
        {{"POST", {"v1", "push", "devices", "*", "ack"}, false, true, true}, &Api::ackMessages},
    };
    // Remembers that some route had this path, which separates 405 from 404 at the end.
    bool pathKnown = false;
    for (const Entry& e : routes) {
        const auto& shape = e.route.shape;
        if (shape.size() != seg.size()) continue;
        bool match = true;
        for (size_t i = 0; i < shape.size() && match; ++i)
            match = std::string_view(shape[i]) == "*" || seg[i] == shape[i];
        // A literal segment wins over a wildcard: "/v1/push/devices" is not "/v1/db/*/*".
        if (!match) continue;
        pathKnown = true;
        // The search goes on because the same path may be listed again with another method, as
        // with POST and GET on users.
        if (request.method != e.route.method) continue;
        // Branches off before admit because signedFindByKey checks nonce and session itself;
        // spending the nonce here first would make its own check see a replay.
        if (e.handler == &Api::findByKey) return signedFindByKey(call, nonceExpires);
        if (!admit(call, e.route.needsSession, nonceExpires)) return;
        if (e.route.takesBody && !call.objectBody()) return;
        if (!e.route.writes) {
            (this->*e.handler)(call);
            return;
        }
        // A write waits on its commit: hand it to the writer pool with its own copy of the request.
        auto owned = std::make_shared<Request>(request);
        // The body is moved, so call.body is spent from here on. The shared_ptr lets copies of the
        // lambda share the one parsed body.
        auto body = std::make_shared<Json>(std::move(call.body));
        Handler handler = e.handler;
        Reply reply = call.reply;
        UserRow user = call.user;
        // Everything the task needs is captured by value or shared ownership, since call and
        // request may be gone when it runs. `this` is a plain pointer, so the Api must outlive the
        // queued tasks.
        bool queued = m_writers.submit([this, owned, body, handler, reply, user] {
            Call later{*owned, reply, user, std::move(*body)};
            (this->*handler)(later);
        });
        // call.reply was copied, not moved, and so can still answer here. The nonce is already
        // spent, so a retry needs a fresh one and a new signature.
        if (!queued) call.fail(Failure::Busy, {}, 1);
        return;
    }
    // Unmatched requests spend their nonce too, so a replayed one gets 401 instead of 404 or 405.
    if (!admit(call, false, nonceExpires)) return;
    call.fail(pathKnown ? Failure::MethodNotAllowed : Failure::NotFound, pathKnown ? "" : "no such call");
}

}  // namespace svc
