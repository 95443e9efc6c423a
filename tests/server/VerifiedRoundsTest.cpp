// Rounds verified by the real referee: the service runs the build's torvalo-referee on the build's
// assets, two driver processes play honest rounds of one match through it with the match bot, and
// those rounds must be accepted. Then cheats made from the real proofs the game produced and the real
// stored match, each of which the service must answer 422 without changing what it stores.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "proof/ProofCodec.h"
#include "server/ServiceFixture.h"
#include "support/RealReferee.h"

namespace servertest {
namespace {

const char* const kCreator = "alicerace";
const char* const kOpponent = "bobracer";
const char* const kPassword = "pitcrew77";
// The splash hands over to the hub after 10 simulated seconds.
const std::string kBoot = "wait 10\nidle\n";

std::string findTarget(const std::string& player, const std::string& gameId) {
    return "/v1/db/VUZORU/games_" + player + "/find?key=game_id&value=" + TestClient::escape(gameId);
}

std::string text(const std::string& json, const char* key) {
    cJSON* doc = MatchDocument::parse(json);
    std::string value = MatchDocument::readString(doc, key);
    cJSON_Delete(doc);
    return value;
}

std::string proofRequest(const std::string& gameId, int round, const std::string& proof) {
    return R"({"kind":"round","db":"VUZORU","game_id":")" + gameId + R"(","round":)" + std::to_string(round) +
           R"(,"proof":")" + proof + "\"}";
}

// `proof` with its header changed by `edit`, as base64 again.
template <typename Edit>
std::string edited(const std::string& proof, Edit edit) {
    tvo::proof::Proof p;
    std::string error;
    EXPECT_TRUE(tvo::proof::decodeText(proof, p, error)) << error;
    edit(p.header);
    return tvo::proof::encodeText(p);
}

class VerifiedRounds : public Service {
protected:
    bool startInSetUp() const override { return false; }
    void SetUp() override {
        Service::SetUp();
        if (IsSkipped()) return;
        if (!tvo::test::realRefereeBuilt()) GTEST_SKIP() << "the build has no torvalo-referee or assets";
        std::vector<std::string> args = tvo::test::realRefereeArgs();
        args.insert(args.end(), {"--referee-workers", "2"});
        ASSERT_TRUE(startServer(m_server, args)) << readFile(logFile());
    }

    // One driver run as `player`'s device (its own data folder); its exit status, its output in `out`.
    int runDriver(const std::string& player, const std::string& script, std::string& out) {
        const std::string dir = m_dir + "/" + player;
        ::mkdir(dir.c_str(), 0700);
        const std::string scriptFile = dir + "/script.txt", outFile = dir + "/out.txt", data = dir + "/data";
        std::ofstream(scriptFile) << script;
        const std::string url = m_server.baseUrl();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!std::freopen(outFile.c_str(), "w", stdout)) ::_exit(127);
            ::dup2(::fileno(stdout), 2);
            const std::string bin = std::string(TORVALO_BINARY_DIR) + "/bin/driver";
            ::execl(bin.c_str(), bin.c_str(), "--data-dir", data.c_str(), "--cloud-url", url.c_str(), "--script",
                    scriptFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        out = readFile(outFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A client signed in as the account a driver made.
    std::unique_ptr<TestClient> signIn(const std::string& name) {
        auto c = client();
        Reply r = c->call("POST", "/v1/sessions", R"({"name":")" + name + R"(","password":")" + kPassword + "\"}");
        EXPECT_EQ(r.status, 200) << r.body;
        c->token = jsonString(r.json(), "token");
        return c;
    }

    std::string stored(TestClient& c, const std::string& player, const std::string& gameId) {
        std::vector<std::string> texts = documentTexts(c.call("GET", findTarget(player, gameId)));
        return texts.empty() ? std::string() : texts[0];
    }

    // Both copies of a write, the creator's first; the status of the first.
    long writeBoth(TestClient& c, const std::string& gameId, const std::string& json) {
        Reply first = c.call("PUT", findTarget(kCreator, gameId), json);
        if (first.status != 200) return first.status;
        EXPECT_EQ(c.call("PUT", findTarget(kOpponent, gameId), json).status, 200);
        return first.status;
    }

    // The creator's round 1 of `json` as the game writes it, carrying the given slot texts.
    static std::string creatorRound(const std::string& json, const std::string& total, const std::string& looseNuts,
                                    const std::string& detail) {
        cJSON* doc = MatchDocument::parse(json);
        PlayedRound played;
        played.totalTime = std::strtof(total.c_str(), nullptr);
        played.looseNuts = std::atoi(looseNuts.c_str());
        played.detail = detail;
        MatchWrite write;
        EXPECT_TRUE(MatchTurn::submitRound(doc, kCreator, played, write));
        cJSON_Delete(doc);
        return withMembers(write.json,
                           {{"user_score_1", total}, {"user_loose_nuts_1", looseNuts}, {"detail_user_score1", detail}});
    }
};

TEST_P(VerifiedRounds, HonestBotRoundsAreAcceptedAndCheatsFromTheirProofsAreRefused) {
    std::string out;
    ASSERT_EQ(runDriver("b", kBoot + "account create " + kOpponent + " " + kPassword + "\nidle\n", out), 0) << out;
    ASSERT_EQ(runDriver("a", kBoot + "account create " + kCreator + " " + kPassword + "\nidle\n", out), 0) << out;

    // Honest play: the creator challenges and plays round 1 (a nut left loose), the opponent picks the
    // creator's trouble maker and plays its round 1. Each round's proof goes first, then its write.
    std::string creatorOut, opponentOut;
    ASSERT_EQ(runDriver("a",
                        kBoot + "bot challenge " + kOpponent + " --trouble jack\nbot match --opponent " + kOpponent +
                            " --mistakes loose-nut --wait 120\n",
                        creatorOut),
              0)
        << creatorOut;
    ASSERT_EQ(runDriver("b", kBoot + "bot match --opponent " + kCreator + " --trouble dust --wait 120\n", opponentOut),
              0)
        << opponentOut;
    for (const std::string* output : {&creatorOut, &opponentOut}) {
        EXPECT_EQ(output->find("Round Not Counted"), std::string::npos) << *output;
        EXPECT_EQ(output->find("refused the round's proof"), std::string::npos) << *output;
        EXPECT_NE(output->find("bot match: done"), std::string::npos) << *output;
    }

    auto alice = signIn(kCreator);
    auto bob = signIn(kOpponent);
    std::vector<std::string> texts = documentTexts(alice->call("GET", "/v1/db/VUZORU/games_" + std::string(kCreator)));
    ASSERT_EQ(texts.size(), 1u);
    const std::string gameId = text(texts[0], "game_id");
    const std::string match = stored(*alice, kCreator, gameId);
    // Both rounds counted: the match moved on to round 2, the creator to play.
    EXPECT_EQ(text(match, "game_state"), "active");
    EXPECT_EQ(text(match, "game_turn_count"), "2");
    EXPECT_EQ(text(match, "game_next_move"), kCreator);
    EXPECT_EQ(text(match, "user_loose_nuts_1"), "1");
    EXPECT_NE(text(match, "user_score_1"), "0");
    EXPECT_NE(text(match, "opp_score_1"), "0");
    EXPECT_EQ(match, stored(*bob, kOpponent, gameId)) << "the two copies differ";

    // The real proofs, as the watch call gives them to either player.
    Reply aliceProof = bob->call("GET", "/v1/proofs/VUZORU/" + gameId + "/" + kCreator + "/1");
    Reply bobProof = alice->call("GET", "/v1/proofs/VUZORU/" + gameId + "/" + kOpponent + "/1");
    ASSERT_EQ(aliceProof.status, 200) << aliceProof.body;
    ASSERT_EQ(bobProof.status, 200) << bobProof.body;
    const std::string alice1 = jsonString(aliceProof.json(), "proof");
    const std::string bob1 = jsonString(bobProof.json(), "proof");
    // What the service keeps is what the game recorded on the device.
    std::string recorded = readFile(m_dir + "/a/data/proofs/" + gameId + "-1.txt");
    while (!recorded.empty() && std::isspace(static_cast<unsigned char>(recorded.back()))) recorded.pop_back();
    EXPECT_EQ(recorded, alice1);

    // A second match, made by hand as the game makes one: the creator to play round 1 with no trouble
    // maker, as in the first. The creator's real input of the first match's round 1, moved to this
    // match, is a proof the service verifies; its texts are the base of the write cheats.
    const std::string other = "VERIFYTWO1";
    const std::string fresh = MatchDocument::create(other, kCreator, kOpponent, 2, 2);
    for (const char* player : {kCreator, kOpponent})
        ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_" + std::string(player), fresh).status, 200);
    const std::string moved = edited(alice1, [&](tvo::proof::Header& h) { h.gameId = other; });
    Reply verified = alice->call("POST", "/v1/proofs", proofRequest(other, 1, moved));
    ASSERT_EQ(verified.status, 200) << verified.body;
    const std::string total = jsonString(verified.json(), "total");
    const std::string looseNuts = jsonString(verified.json(), "loose_nuts");
    const std::string detail = jsonString(verified.json(), "detail");
    // The same input on the same seeds gives the first match's stored texts.
    EXPECT_EQ(total, text(match, "user_score_1"));
    EXPECT_EQ(looseNuts, text(match, "user_loose_nuts_1"));
    EXPECT_EQ(detail, text(match, "detail_user_score1"));
    const std::string otherStored = stored(*alice, kCreator, other);

    char faster[32];
    std::snprintf(faster, sizeof faster, "%f", double(std::strtof(total.c_str(), nullptr) - 1.0f));
    // The creator's input told as the opponent's, everything else as the creator's round 2 needs it.
    const std::string otherPlayer = edited(alice1, [&](tvo::proof::Header& h) {
        h.player = kOpponent;
        h.round = 2;
        h.troubleMaker = std::atoi(text(match, "game_trouble_maker").c_str());
        h.troubleMakerRound = std::atoi(text(match, "trouble_maker_round").c_str());
    });
    struct Cheat {
        const char* what;
        TestClient* caller;
        std::string method, target, body;
        const char* reason;  // in the refusal's message: refused for what the cheat changed
    };
    const std::vector<Cheat> cheats{
        {"a changed time", alice.get(), "PUT", findTarget(kCreator, other),
         creatorRound(otherStored, faster, looseNuts, detail), "verified time"},
        {"a changed loose-nut count", alice.get(), "PUT", findTarget(kCreator, other),
         creatorRound(otherStored, total, "0", detail), "verified loose nuts"},
        {"the proof posted for another match", alice.get(), "POST", "/v1/proofs", proofRequest(other, 1, alice1),
         "another match"},
        {"the proof posted for another round", alice.get(), "POST", "/v1/proofs", proofRequest(gameId, 2, alice1),
         "of round 1"},
        {"a proof of another player", alice.get(), "POST", "/v1/proofs", proofRequest(gameId, 2, otherPlayer),
         "another player"},
        {"the other player's proof", alice.get(), "POST", "/v1/proofs", proofRequest(gameId, 2, bob1),
         "another player"},
        {"a fastest stop without proof", bob.get(), "POST", "/v1/scores/fastest_pitstop",
         R"({"user":"bobracer","score":1.5})", "no verified pit stop"},
        {"a match average without a match", alice.get(), "POST", "/v1/scores/best_match_avg",
         R"({"user":"alicerace","score":12.0})", "no verified match"},
        {"a win that is not", bob.get(), "POST", "/v1/scores/matches_won", R"({"user":"bobracer","score":1})",
         "won 0 matches"},
    };
    for (const Cheat& cheat : cheats) {
        Reply r = cheat.caller->call(cheat.method, cheat.target, cheat.body);
        EXPECT_EQ(r.status, 422) << cheat.what << ": " << r.body;
        EXPECT_NE(r.body.find(cheat.reason), std::string::npos) << cheat.what << ": " << r.body;
        EXPECT_EQ(stored(*alice, kCreator, gameId), match) << cheat.what;
        EXPECT_EQ(stored(*bob, kOpponent, other), otherStored) << cheat.what;
    }

    // The round as verified is taken: the refusals above were for what the cheats changed.
    ASSERT_EQ(writeBoth(*alice, other, creatorRound(otherStored, total, looseNuts, detail)), 200);
    EXPECT_EQ(text(stored(*bob, kOpponent, other), "game_next_move"), kOpponent);
}

INSTANTIATE_TEST_SUITE_P(Engines, VerifiedRounds, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
