// The key index follows every copy of a match: a turn written through one player's collection moves
// the changed members' keys in both collections (the old values no longer find it, the new ones do),
// while the members that stayed keep finding it.
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class KeyIndex : public Service {};

std::string findTarget(const std::string& collection, const std::string& key, const std::string& value) {
    return "/v1/db/VUZORU/" + collection + "/find?key=" + TestClient::escape(key) +
           "&value=" + TestClient::escape(value);
}

TEST_P(KeyIndex, AnUpdateMovesTheKeysOfEveryCopy) {
    auto alice = player("alice");
    auto bob = player("bob");
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", matchDoc("KEYSMOVEAA", "alice", "bob")).status, 200);
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_bob", matchDoc("KEYSMOVEAA", "alice", "bob")).status, 200);
    // Bob resigns: a legal move that changes the state, the next move and the winner.
    std::string turn = withMembers(matchDoc("KEYSMOVEAA", "alice", "bob", "end", "over"), {{"game_winner", "alice"}});
    ASSERT_EQ(bob->call("PUT", findTarget("games_bob", "game_id", "KEYSMOVEAA"), turn).status, 200);

    struct Case {
        const char* key;
        const char* value;
        long status;
    };
    const Case cases[] = {{"game_state", "active", 404},    {"game_state", "end", 200},
                          {"game_next_move", "alice", 404}, {"game_next_move", "over", 200},
                          {"game_id", "KEYSMOVEAA", 200},   {"game_opp", "bob", 200}};
    for (auto& [player, collection] : {std::pair{alice.get(), "games_alice"}, std::pair{bob.get(), "games_bob"}}) {
        for (const Case& c : cases) {
            Reply r = player->call("GET", findTarget(collection, c.key, c.value));
            EXPECT_EQ(r.status, c.status) << collection << " " << c.key << "=" << c.value << ": " << r.body;
            if (r.status == 200) {
                EXPECT_EQ(documentTexts(r), std::vector<std::string>{turn}) << collection << " " << c.key;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KeyIndex, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
