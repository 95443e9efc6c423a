// Limits against other players: what a challenger may insert into one's match collection, and sign-in
// attempts that slow down the address making them without locking the account's owner out.
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class Abuse : public Service {
protected:
    bool startInSetUp() const override { return false; }
};

const std::string kDb = "/v1/db/VUZORU/";

std::string guestDoc(int n, size_t padding) {
    return R"({"game_user":"mallory","game_opp":"alice","n":")" + std::to_string(n) + R"(","pad":")" +
           std::string(padding, 'p') + R"("})";
}

TEST_P(Abuse, AnotherPlayerMayInsertOnlyBoundedCountAndBytesIntoOnesCollection) {
    ASSERT_TRUE(startServer(m_server, {"--guest-insert-limit", "3:64"}));
    auto alice = player("alice");
    auto mallory = player("mallory");
    auto carol = player("carol");
    for (int n = 0; n < 3; ++n) ASSERT_EQ(mallory->call("POST", kDb + "games_alice", guestDoc(n, 100)).status, 200);
    Reply full = mallory->call("POST", kDb + "games_alice", guestDoc(3, 100));
    EXPECT_EQ(full.status, 403) << full.body;
    EXPECT_NE(jsonString(full.json(), "error").find("3 documents, 64 KiB"), std::string::npos) << full.body;
    // The owner's own documents are not counted against the owner, nor the guest's against others.
    EXPECT_EQ(alice->call("POST", kDb + "games_alice", matchDoc("A1", "alice", "carol")).status, 200);
    EXPECT_EQ(carol->call("POST", kDb + "games_alice", matchDoc("C1", "carol", "alice")).status, 200);
    EXPECT_EQ(documentIds(alice->call("GET", kDb + "games_alice")).size(), 5u);

    // Bytes: one document that would pass 64 KiB in total is refused, a small one still fits.
    EXPECT_EQ(
        carol->call("POST", kDb + "games_alice", matchDoc("C2", "carol", "alice") + std::string(70 * 1024, ' ')).status,
        403);
    EXPECT_EQ(carol->call("POST", kDb + "games_alice", matchDoc("C3", "carol", "alice")).status, 200);
    // Growing a document in place counts too.
    std::string find = kDb + "games_alice/find?key=game_id&value=C3";
    EXPECT_EQ(carol->call("PUT", find, matchDoc("C3", "carol", "alice") + std::string(70 * 1024, ' ')).status, 403);
    // A legal move of the same size (carol resigns) still fits.
    const std::string resigned = withMembers(matchDoc("C3", "carol", "alice"), {{"game_state", "end"},
                                                                                {"game_next_move", "over"},
                                                                                {"game_winner", "alice"}});
    EXPECT_EQ(carol->call("PUT", find, resigned).status, 200);
}

TEST_P(Abuse, FailedSignInsSlowTheAddressMakingThemNotTheOwnerElsewhere) {
    ASSERT_TRUE(startServer(m_server, {"--auth-limit", "1000:3", "--trust-forwarded-for"}));
    ASSERT_EQ(client()->createUser("target").status, 200);
    auto from = [](const char* address) {
        return std::vector<std::string>{std::string("X-Forwarded-For: ") + address};
    };
    std::string wrong = R"({"name":"target","password":"guess"})";
    std::string right = R"({"name":"target","password":"secret-pw"})";
    auto stranger = client();
    Reply last;
    for (int i = 0; i < 6; ++i) last = stranger->call("POST", "/v1/sessions", wrong, {}, from("203.0.113.9"));
    EXPECT_EQ(last.status, 429);
    EXPECT_GE(std::atoi(last.retryAfter.c_str()), 1) << "the answer says when to try again";
    EXPECT_EQ(stranger->call("POST", "/v1/sessions", right, {}, from("203.0.113.9")).status, 429)
        << "the guessing address stays slowed down";
    EXPECT_EQ(client()->call("POST", "/v1/sessions", right, {}, from("198.51.100.7")).status, 200)
        << "the owner elsewhere still signs in";
}

INSTANTIATE_TEST_SUITE_P(Engines, Abuse, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
