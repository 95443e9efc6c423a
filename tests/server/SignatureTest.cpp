// Every request under /v1/ carries an HMAC signature with the build's secret key; forged, stale, future
// and replayed signatures are refused before anything else happens.
#include <chrono>
#include <utility>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

using Signatures = Service;

int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_P(Signatures, BadSignaturesAre401) {
    auto alice = player("alice");
    struct Case {
        const char* what;
        Signing signing;
        const char* error = "bad signature";
    };
    Signing unsigned_;
    unsigned_.sign = false;
    Signing forged;
    forged.tamper = true;
    // Well outside the 300 s window, so a slow machine cannot bring them back into it.
    Signing stale;
    stale.time = now() - 400;
    Signing future;
    future.time = now() + 400;
    Signing otherKey;
    otherKey.apiKey = std::string(63, 'a') + "b";
    Signing badNonce;
    badNonce.nonce = "not-hex";
    // A well-signed request at a time outside the window says so, with the service's own time, so
    // the game can tell the player the device's clock is wrong.
    Case cases[] = {{"unsigned", unsigned_},          {"forged", forged},      {"stale", stale, "clock skew"},
                    {"future", future, "clock skew"}, {"other key", otherKey}, {"malformed nonce", badNonce}};
    for (const Case& c : cases) {
        Reply r = alice->call("GET", "/v1/users/alice", "", c.signing);
        EXPECT_EQ(r.status, 401) << c.what;
        EXPECT_EQ(jsonString(r.json(), "error"), c.error) << c.what;
        const cJSON* serverTime = cJSON_GetObjectItemCaseSensitive(r.json(), "server_time");
        if (std::string(c.error) == "clock skew") {
            ASSERT_TRUE(cJSON_IsNumber(serverTime)) << r.body;
            EXPECT_NEAR(serverTime->valuedouble, static_cast<double>(now()), 30.0) << c.what;
        } else {
            EXPECT_EQ(serverTime, nullptr) << c.what << ": only a good signature learns the time";
        }
    }
    Signing forgedAndStale;
    forgedAndStale.time = now() - 400;
    forgedAndStale.tamper = true;
    EXPECT_EQ(jsonString(alice->call("GET", "/v1/users/alice", "", forgedAndStale).json(), "error"), "bad signature");
    Signing edge;
    edge.time = now() - 290;
    EXPECT_EQ(alice->call("GET", "/v1/users/alice", "", edge).status, 200) << "inside the window";
}

TEST_P(Signatures, TheSignatureCoversTargetAndBodyAndIsUsedOnce) {
    auto alice = player("alice");
    Signing otherBody;
    otherBody.signedBody = R"({"user":"alice","score":1})";
    EXPECT_EQ(alice->call("POST", "/v1/scores/matches_won", R"({"user":"alice","score":3})", otherBody).status, 401);
    Signing otherTarget;
    otherTarget.signedTarget = "/v1/users/alice";
    EXPECT_EQ(alice->call("GET", "/v1/users/bob").status, 404);
    EXPECT_EQ(alice->call("GET", "/v1/users/bob", "", otherTarget).status, 401);

    ASSERT_EQ(alice->call("GET", "/v1/users/alice").status, 200);
    Signing same;
    same.time = alice->lastTime;
    same.nonce = alice->lastNonce;
    EXPECT_EQ(alice->call("GET", "/v1/users/alice", "", same).status, 401) << "a replayed request";
}

TEST_P(Signatures, ANonceIsRefusedAlsoOnAnotherPath) {
    auto alice = player("alice");
    ASSERT_EQ(alice->call("GET", "/v1/users/alice").status, 200);
    Signing again;
    again.nonce = alice->lastNonce;
    EXPECT_EQ(alice->call("GET", "/v1/users").status, 200);
    EXPECT_EQ(alice->call("GET", "/v1/users", "", again).status, 401);
}

// Calls with a session and calls without one use nonces up in the same place: a nonce spent on either
// kind is refused on the other.
TEST_P(Signatures, ANonceIsUsedOnceAcrossCallsWithAndWithoutASession) {
    auto alice = player("alice");
    struct Route {
        const char* method;
        const char* target;
    };
    const Route withSession{"GET", "/v1/users/alice"}, withoutSession{"POST", "/v1/push/registrations"};
    for (auto [first, second] : {std::pair{withSession, withoutSession}, std::pair{withoutSession, withSession}}) {
        ASSERT_EQ(alice->call(first.method, first.target).status, 200) << first.target;
        Signing again;
        again.nonce = alice->lastNonce;
        EXPECT_EQ(alice->call(second.method, second.target, "", again).status, 401)
            << "the nonce of " << first.target << " again on " << second.target;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Signatures, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
