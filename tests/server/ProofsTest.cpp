// Rounds and scores the service can prove: every match write must be a legal move, a round must carry
// the texts its verified proof gave, and the top lists take only what verified proofs back. The service
// runs with the stand-in referee (referee-worker/TestReferee.cpp), whose proofs are plain fields; the
// honest moves are made by the game's own turn code (online/MatchTurn), so the service is shown to agree
// with the game's rule, ties and loose-nut penalties included.
#include <cJSON.h>

#include <cstdio>
#include <map>
#include <thread>

#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "server/ServiceFixture.h"

namespace servertest {
namespace {

// The referee the service runs in these tests; the real one takes the game's proofs instead.
const char* const kReferee = TORVALO_TEST_REFEREE;

using Fields = std::map<std::string, std::string>;

// Lets a unique_ptr free a whole cJSON tree, so a document held as Json is released even when an
// ASSERT leaves the test early.
struct DocDeleter {
    void operator()(cJSON* doc) const { cJSON_Delete(doc); }
};
using Json = std::unique_ptr<cJSON, DocDeleter>;

// Standard base64 with padding and no line breaks; the service answers 400 to a proof that holds a
// newline. Three bytes become four characters, and a short last group is filled with '='. For
// example "k=" is 0x6B 0x3D, which splits into the values 26, 51 and 52 and gives "az0=".
std::string base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to unsigned char comes first because a negative char would sign-extend and
        // overwrite the bits of the neighbouring bytes.
        unsigned n = unsigned(static_cast<unsigned char>(in[i])) << 16;
        if (i + 1 < in.size()) n |= unsigned(static_cast<unsigned char>(in[i + 1])) << 8;
        if (i + 2 < in.size()) n |= unsigned(static_cast<unsigned char>(in[i + 2]));
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < in.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? table[n & 63] : '=';
    }
    return out;
}

// Writes one name=value line per field, in the sorted order of the map, then encodes the lot. A
// value must not contain a newline, or it would read as another field.
std::string proofText(const Fields& fields) {
    std::string plain;
    for (const auto& [name, value] : fields) plain += name + "=" + value + "\n";
    return base64(plain);
}

// A time as the game writes it: "%f" of the float the pit stop measured.
std::string printed(float value) {
    char buffer[64];
    // Gives six decimals, so 21.5f becomes "21.500000". Times are compared as text in these tests,
    // so the format matters as much as the value.
    std::snprintf(buffer, sizeof buffer, "%f", double(value));
    return buffer;
}

// Escapes the key and the value but not the collection, which must already be fit for a path.
std::string findTarget(const std::string& collection, const std::string& key, const std::string& value) {
    return "/v1/db/VUZORU/" + collection + "/find?key=" + TestClient::escape(key) +
           "&value=" + TestClient::escape(value);
}

std::string text(const cJSON* doc, const char* key) { return MatchDocument::readString(doc, key); }

// What one honest round is built from. The time excludes the penalty: the winner is decided with
// half a second added per loose nut, so {19, 2} counts as 20.
struct Round {
    float total = 20.0f;
    int looseNuts = 0;
};

// Runs matches against a service that has a referee. An honest round goes through the helpers in a
// fixed order: stored reads the match, roundFields derives the proof from it, postProof has it
// verified, turn lets the game code write the next document, and writeBoth sends that to both
// collections. The cheating tests break into this chain at one point and expect a refusal.
class Proofs : public Service {
protected:
    // The base class would start the service without a referee, so SetUp below starts it with the
    // referee flags.
    bool startInSetUp() const override { return false; }
    void SetUp() override {
        Service::SetUp();
        // A skipped engine has no database to start on, and the return here leaves the three
        // clients null.
        if (IsSkipped()) return;
        ASSERT_TRUE(
            startServer(m_server, {"--referee", kReferee, "--referee-assets", m_dir, "--referee-workers", "2",
                                   "--referee-deadline", "1500", "--referee-boot", "1000", "--referee-memory", "256"}))
            << readFile(logFile());
        alice = player("alice");
        bob = player("bob");
        carol = player("carol");
    }

    // The same flags as in SetUp, for tests that start a service themselves. Extra flags go to the
    // end, so a repeated one such as --referee-workers leaves the 2 first and the caller's value
    // last.
    std::vector<std::string> refereeArgs(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--referee",         kReferee, "--referee-assets",   m_dir,
                                      "--referee-workers", "2",      "--referee-deadline", "1500",
                                      "--referee-boot",    "1000",   "--referee-memory",   "256"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Splits the time evenly over five sections, so a total of 20 gives 4 for each. The proof and
    // the game's write both call this with the same total and therefore carry the same text.
    static std::string detailOf(float total) {
        return MatchDocument::detailString(0.5f, total / 5, total / 5, total / 5, total / 5, total / 5);
    }

    // What the referee would say of `name`'s honest round of `doc` taking `round`.
    static Fields roundFields(const cJSON* doc, const std::string& name, Round round) {
        // The creator and the opponent have separate trouble maker members, and a proof must name
        // the pair that applies to its player. The round number is taken from the document, so it
        // has to be the state before the round is written.
        const bool creator = text(doc, "game_user") == name;
        return {{"kind", "round"},
                {"player", name},
                {"game_id", text(doc, "game_id")},
                {"round", text(doc, "game_turn_count")},
                {"car", "1"},
                {"trouble_maker", text(doc, creator ? "game_trouble_maker" : "game_opp_trouble_maker")},
                {"trouble_maker_round", text(doc, creator ? "trouble_maker_round" : "trouble_maker_opp_round")},
                {"outcome", "finished"},
                {"total", printed(round.total)},
                {"loose_nuts", std::to_string(round.looseNuts)},
                {"detail", detailOf(round.total)}};
    }

    // The game id and round of the request are separate from those inside the proof, so a cheat
    // can make the two disagree.
    Reply postProof(TestClient& c, const std::string& gameId, int round, const Fields& fields) {
        cJSON* body = cJSON_CreateObject();
        cJSON_AddStringToObject(body, "kind", "round");
        cJSON_AddStringToObject(body, "db", "VUZORU");
        cJSON_AddStringToObject(body, "game_id", gameId.c_str());
        cJSON_AddNumberToObject(body, "round", round);
        cJSON_AddStringToObject(body, "proof", proofText(fields).c_str());
        // cJSON allocates this buffer, so it is copied into a string and released with cJSON_free
        // before the request is sent.
        char* printedBody = cJSON_PrintUnformatted(body);
        std::string sent = printedBody;
        cJSON_free(printedBody);
        cJSON_Delete(body);
        return c.call("POST", "/v1/proofs", sent);
    }

    Reply postStop(TestClient& c, const std::string& name, float total, const std::string& mode = "") {
        Fields f{{"kind", "stop"},          {"player", name},    {"outcome", "finished"},
                 {"total", printed(total)}, {"loose_nuts", "0"}, {"detail", detailOf(total)}};
        if (!mode.empty()) f["mode"] = mode;
        return c.call("POST", "/v1/proofs", R"({"kind":"stop","proof":")" + proofText(f) + "\"}");
    }

    // The same client posts the same text to both players' collections, and it must be signed in
    // as `me`, since a match created by anyone else is refused. An ASSERT in a void helper such as
    // this ends the helper but not the test that called it.
    void createMatch(const std::string& gameId, TestClient& creator, const std::string& me, const std::string& opp) {
        std::string doc = MatchDocument::create(gameId, me, opp, 2, 2);
        for (const std::string& name : {me, opp})
            ASSERT_EQ(creator.call("POST", "/v1/db/VUZORU/games_" + name, doc).status, 200);
    }

    // The match as `name` reads it from its own collection.
    std::string stored(TestClient& c, const std::string& name, const std::string& gameId) {
        // Returns an empty string when the match is not found, so callers that parse the result
        // must be sure that it exists.
        Reply r = c.call("GET", findTarget("games_" + name, "game_id", gameId));
        std::vector<std::string> texts = documentTexts(r);
        return texts.empty() ? std::string() : texts[0];
    }

    // Both copies, as the game sends them: the creator's collection first. The status of the first.
    long writeBoth(TestClient& c, const std::string& gameId, const std::string& json) {
        // The collection names are fixed, so this serves matches between alice and bob only. When
        // the first copy is refused the second is not sent, and callers can compare the returned
        // status with 200 or 422.
        Reply first = c.call("PUT", findTarget("games_alice", "game_id", gameId), json);
        if (first.status != 200) return first.status;
        Reply second = c.call("PUT", findTarget("games_bob", "game_id", gameId), json);
        EXPECT_EQ(second.status, 200) << "the second copy of a move is the same text: " << second.body;
        return first.status;
    }

    // The game's turn for `name`: the document after its round, as MatchTurn writes it.
    std::string turn(const std::string& json, const std::string& name, Round round) {
        // Works on a parsed copy, so the caller's text stays the state before the move. A refused
        // submitRound is reported as a failure here, but the function still returns whatever the
        // write holds.
        cJSON* doc = MatchDocument::parse(json);
        PlayedRound played;
        played.totalTime = round.total;
        played.looseNuts = round.looseNuts;
        played.detail = detailOf(round.total);
        MatchWrite write;
        EXPECT_TRUE(MatchTurn::submitRound(doc, name, played, write)) << json;
        cJSON_Delete(doc);
        return write.json;
    }

    // An honest round of `name`: its proof, then the game's write of both copies.
    void playRound(TestClient& c, const std::string& name, const std::string& gameId, Round round) {
        // The proof has to be accepted before the write, because a round without a verified proof
        // is answered with 422. The proof and the turn both start from this one reading, which
        // keeps their round number and texts in step.
        std::string json = stored(c, name, gameId);
        cJSON* doc = MatchDocument::parse(json);
        ASSERT_NE(doc, nullptr);
        Fields f = roundFields(doc, name, round);
        cJSON_Delete(doc);
        Reply proof = postProof(c, gameId, std::atoi(f["round"].c_str()), f);
        ASSERT_EQ(proof.status, 200) << proof.body;
        // The service returns the verified total as text, and it must equal the proof's own to the
        // last digit.
        EXPECT_EQ(jsonString(proof.json(), "total"), f["total"]);
        ASSERT_EQ(writeBoth(c, gameId, turn(json, name, round)), 200) << stored(c, name, gameId);
    }

    // The opponent's choice of the creator's trouble maker, as the game writes it.
    void chooseTroubleMaker(const std::string& gameId, int code, uint32_t random) {
        // Sent by bob, so it fits matches where he is the opponent. Call it after alice's first
        // round and before bob's, as the choice is closed once he has played.
        cJSON* doc = MatchDocument::parse(stored(*bob, "bob", gameId));
        MatchWrite write;
        ASSERT_TRUE(MatchTurn::chooseCreatorTroubleMaker(doc, code, random, write));
        cJSON_Delete(doc);
        ASSERT_EQ(writeBoth(*bob, gameId, write.json), 200);
    }

    Reply postScore(TestClient& c, const std::string& list, const std::string& name, double score) {
        char body[160];
        // Nine significant digits are enough to carry any float through text and back unchanged,
        // so a score just at the proven value is not pushed past it by printing.
        std::snprintf(body, sizeof body, R"({"user":"%s","score":%.9g})", name.c_str(), score);
        return c.call("POST", "/v1/scores/" + list, body);
    }

    // Alice and bob play the matches; carol stands outside them. The clients keep the address they
    // were made with, so a test that restarts the service needs new ones.
    std::unique_ptr<TestClient> alice, bob, carol;
};

TEST_P(Proofs, AnHonestMatchIsAcceptedAndBacksTheTopLists) {
    createMatch("HONESTAAAA", *alice, "alice", "bob");
    const Round a[3] = {{21.5f, 1}, {19.25f, 0}, {22.125f, 2}};
    const Round b[3] = {{20.5f, 0}, {23.0f, 3}, {19.5f, 0}};
    // The first round is kept out of the loop because bob's choice of the trouble maker has to
    // fall between alice's round and his own.
    playRound(*alice, "alice", "HONESTAAAA", a[0]);
    chooseTroubleMaker("HONESTAAAA", 3, 1);
    playRound(*bob, "bob", "HONESTAAAA", b[0]);
    for (int n = 1; n < 3; ++n) {
        playRound(*alice, "alice", "HONESTAAAA", a[n]);
        playRound(*bob, "bob", "HONESTAAAA", b[n]);
    }
    std::string end = stored(*alice, "alice", "HONESTAAAA");
    EXPECT_EQ(end, stored(*bob, "bob", "HONESTAAAA")) << "the copies never differ";
    Json doc(MatchDocument::parse(end));
    EXPECT_EQ(text(doc.get(), "game_state"), "end");
    // alice 62.875 + 1.5 = 64.375 against bob 63.0 + 1.5 = 64.5: alice wins.
    EXPECT_EQ(text(doc.get(), "game_winner"), "alice");

    // Either player watches either round; nobody else.
    Reply watched = bob->call("GET", "/v1/proofs/VUZORU/HONESTAAAA/alice/2");
    // The proof of alice's second round can be fetched by both players while carol gets 403. A
    // match that does not exist gives 404 instead.
    ASSERT_EQ(watched.status, 200) << watched.body;
    EXPECT_FALSE(jsonString(watched.json(), "proof").empty());
    EXPECT_EQ(alice->call("GET", "/v1/proofs/VUZORU/HONESTAAAA/alice/2").status, 200);
    EXPECT_EQ(carol->call("GET", "/v1/proofs/VUZORU/HONESTAAAA/alice/2").status, 403);
    EXPECT_EQ(bob->call("GET", "/v1/proofs/VUZORU/NOSUCHGAME/alice/2").status, 404);

    // Top lists: backed by the verified rounds and the stored win.
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 19.25).status, 200);
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 19.0).status, 422) << "faster than any proof";
    // The average uses the bare times without loose-nut penalties: 62.875 / 3 is about 20.958,
    // whereas the penalised sum would give about 21.458.
    const float aliceAverage = (21.5f + 19.25f + 22.125f) / 3;
    Reply avg = postScore(*alice, "best_match_avg", "alice", double(aliceAverage));
    EXPECT_EQ(avg.status, 200) << avg.body;
    // Half a second below the proven average claims more than the rounds show, so it is refused.
    EXPECT_EQ(postScore(*alice, "best_match_avg", "alice", double(aliceAverage) - 0.5).status, 422);
    // Bob lost the match, yet his average of 63 / 3 = 21 counts, because this list asks for a
    // completed set of rounds and not for a win.
    EXPECT_EQ(postScore(*bob, "best_match_avg", "bob", double((20.5f + 23.0f + 19.5f) / 3)).status, 200);
    EXPECT_EQ(postScore(*alice, "matches_won", "alice", 1).status, 200);
    EXPECT_EQ(postScore(*alice, "matches_won", "alice", 2).status, 422);
    EXPECT_EQ(postScore(*bob, "matches_won", "bob", 1).status, 422) << "bob lost";
}

// The game posts the average and the win as the last round ends, before that round's write has landed.
TEST_P(Proofs, ScoresPostedAsTheLastRoundIsSentAreAccepted) {
    createMatch("RACESCORES", *alice, "alice", "bob");
    for (int n = 0; n < 3; ++n) {
        playRound(*alice, "alice", "RACESCORES", {21, 0});
        if (n == 0) chooseTroubleMaker("RACESCORES", 0, 0);
        // Bob's third round is left out, so the match stands one move before its end.
        if (n < 2) playRound(*bob, "bob", "RACESCORES", {20, 0});
    }
    const std::string json = stored(*bob, "bob", "RACESCORES");
    Json doc(MatchDocument::parse(json));
    Fields last = roundFields(doc.get(), "bob", {20, 0});
    // The proof is accepted while the stored match is still active. The scores that follow have to
    // be judged from the stored rounds plus this one: bob 60 against alice 63.
    ASSERT_EQ(postProof(*bob, "RACESCORES", 3, last).status, 200);
    EXPECT_EQ(postScore(*bob, "matches_won", "bob", 1).status, 200) << "his verified last round wins";
    EXPECT_EQ(postScore(*bob, "best_match_avg", "bob", 20.0).status, 200);
    EXPECT_EQ(postScore(*alice, "best_match_avg", "alice", 21.0).status, 200) << "alice has played all three";
    EXPECT_EQ(postScore(*alice, "matches_won", "alice", 1).status, 422) << "alice loses";
    ASSERT_EQ(writeBoth(*bob, "RACESCORES", turn(json, "bob", {20, 0})), 200);
    // Once the write has landed the same win is backed by the stored result. It must not count
    // twice, which is why a claim of 2 is refused next.
    EXPECT_EQ(postScore(*bob, "matches_won", "bob", 1).status, 200);
    EXPECT_EQ(postScore(*bob, "matches_won", "bob", 2).status, 422);
}

// The expected winners follow from the sums with penalties. In the second case bob has 57.5 plus
// six nuts at 0.5, which is 60.5 against 60, so alice wins; in the third he has 57.5 plus 1, which
// is 58.5, and wins. The turn code computes the winner, and the service has to accept the final
// write.
TEST_P(Proofs, TheServiceComputesTheWinnerAsTheGameDoes) {
    struct Case {
        const char* name;
        Round alice[3], bob[3];
        const char* winner;
    } cases[] = {
        {"a tie goes to the creator", {{20, 0}, {20, 0}, {20, 0}}, {{20, 0}, {20, 0}, {20, 0}}, "alice"},
        {"loose nuts cost half a second each", {{20, 0}, {20, 0}, {20, 0}}, {{19, 2}, {19, 2}, {19.5f, 2}}, "alice"},
        {"the opponent's lower sum wins", {{20, 0}, {20, 0}, {20, 0}}, {{19, 1}, {19, 1}, {19.5f, 0}}, "bob"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id per case keeps the matches apart in the one database they share.
        std::string id = "WINNER" + std::to_string(1000 + index++);
        createMatch(id, *alice, "alice", "bob");
        for (int n = 0; n < 3; ++n) {
            playRound(*alice, "alice", id, c.alice[n]);
            if (n == 0) chooseTroubleMaker(id, 0, 0);
            playRound(*bob, "bob", id, c.bob[n]);
        }
        Json doc(MatchDocument::parse(stored(*alice, "alice", id)));
        EXPECT_EQ(text(doc.get(), "game_winner"), c.winner);
    }
}

// Each cheat starts from a match where alice has played round 1 and bob is to move in round 1 with his
// trouble maker choice made; nothing a refused write tries may change the match.
TEST_P(Proofs, CheatsAreRefusedAndChangeNothing) {
    enum class Target { Bob, Alice };
    // One way to cheat, applied to an otherwise honest round. An edit changes either the document
    // or the proof side, and proofRefused says which of the two requests has to fail.
    struct Cheat {
        const char* name;
        // Edits bob's honest write (the document) or proof fields before they are sent.
        std::function<void(cJSON* doc, Fields& proof, std::string& proofGame, int& proofRound)> edit;
        bool proofRefused;  // the POST of the proof answers 422 (else the update does)
    };
    auto set = [](cJSON* doc, const char* key, const std::string& value) { MatchDocument::setString(doc, key, value); };
    // Edits to the document leave the proof honest, so the proof passes and the write fails; edits
    // to the proof fail at once. In the last entry cJSON appends a second opp_score_1 beside the
    // first, so the service has to notice a repeated member and not just read one of the two.
    const std::vector<Cheat> cheats = {
        {"a changed time", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "opp_score_1", "5.000000"); }, false},
        {"a changed loose-nut count", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "opp_loose_nuts_1", "0"); },
         false},
        {"changed section times",
         [&](cJSON* d, Fields&, std::string&, int&) { set(d, "detail_opp_score1", "1;1;1;1;1;1"); }, false},
        {"a proof from another match", [&](cJSON*, Fields& f, std::string&, int&) { f["game_id"] = "OTHERGAME0"; },
         true},
        {"a proof posted for another match",
         [&](cJSON*, Fields& f, std::string& g, int&) {
             // Proof and request agree with each other here, so a comparison of the two finds
             // nothing. In that match carol, its creator, has not played yet, so it is not bob's
             // turn.
             f["game_id"] = "OTHERGAME0";
             g = "OTHERGAME0";
         },
         true},
        {"a proof of another round", [&](cJSON*, Fields& f, std::string&, int&) { f["round"] = "2"; }, true},
        {"a proof posted for a later round",
         [&](cJSON*, Fields& f, std::string&, int& r) {
             // Again both sides agree, but the match is still in round 1, so a proof for round 2
             // has no turn to belong to.
             f["round"] = "2";
             r = 2;
         },
         true},
        {"a proof of another player", [&](cJSON*, Fields& f, std::string&, int&) { f["player"] = "alice"; }, true},
        {"a proof that does not replay", [&](cJSON*, Fields& f, std::string&, int&) { f["mode"] = "refuse"; }, true},
        {"a proof with another trouble maker", [&](cJSON*, Fields& f, std::string&, int&) { f["trouble_maker"] = "0"; },
         true},
        {"an edited other player's round",
         [&](cJSON* d, Fields&, std::string&, int&) { set(d, "user_score_1", "1.000000"); }, false},
        {"a changed winner", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "game_winner", "bob"); }, false},
        {"an ended match", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "game_state", "end"); }, false},
        {"a skipped turn count", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "game_turn_count", "3"); }, false},
        {"a kept move", [&](cJSON* d, Fields&, std::string&, int&) { set(d, "game_next_move", "bob"); }, false},
        {"a round written into round 2",
         [&](cJSON* d, Fields&, std::string&, int&) {
             set(d, "opp_score_2", text(d, "opp_score_1"));
             set(d, "opp_score_1", "0");
         },
         false},
        {"a changed trouble maker of one's own",
         [&](cJSON* d, Fields&, std::string&, int&) { set(d, "game_opp_trouble_maker", "0"); }, false},
        {"a member written twice",
         [&](cJSON* d, Fields&, std::string&, int&) { cJSON_AddStringToObject(d, "opp_score_1", "1.000000"); }, false},
    };
    // Must exist before the loop: the proof posted for another match needs a real one with bob in
    // it, or the refusal would merely show an unknown id.
    createMatch("OTHERGAME0", *carol, "carol", "bob");
    int index = 0;
    for (const Cheat& cheat : cheats) {
        SCOPED_TRACE(cheat.name);
        std::string id = "CHEAT" + std::to_string(10000 + index++);
        createMatch(id, *alice, "alice", "bob");
        playRound(*alice, "alice", id, {21, 0});
        chooseTroubleMaker(id, 1, 0);
        // Kept as text, because the checks at the end of the loop compare both copies with it byte
        // for byte.
        const std::string before = stored(*bob, "bob", id);
        cJSON* doc = MatchDocument::parse(before);
        Fields proof = roundFields(doc, "bob", {20.5f, 2});
        cJSON_Delete(doc);
        // Both the proof and this document come from the same state and the same round of 20.5
        // seconds with two loose nuts. Unedited they would be accepted, so the refusal can be put
        // down to the edit.
        Json honest(MatchDocument::parse(turn(before, "bob", {20.5f, 2})));
        std::string proofGame = id;
        int proofRound = 1;
        cheat.edit(honest.get(), proof, proofGame, proofRound);
        Reply posted = postProof(*bob, proofGame, proofRound, proof);
        if (cheat.proofRefused) {
            EXPECT_EQ(posted.status, 422) << posted.body;
            EXPECT_FALSE(jsonString(posted.json(), "error").empty());
            // Without its proof even the honest write is refused.
            EXPECT_EQ(writeBoth(*bob, id, turn(before, "bob", {20.5f, 2})), 422);
        } else {
            ASSERT_EQ(posted.status, 200) << posted.body;
            char* printedDoc = cJSON_PrintUnformatted(honest.get());
            // Sent to bob's collection alone, since a refusal there must already leave both copies
            // as they were.
            Reply r = bob->call("PUT", findTarget("games_bob", "game_id", id), printedDoc);
            cJSON_free(printedDoc);
            EXPECT_EQ(r.status, 422) << r.body;
            EXPECT_FALSE(jsonString(r.json(), "error").empty());
        }
        EXPECT_EQ(stored(*bob, "bob", id), before);
        EXPECT_EQ(stored(*alice, "alice", id), before);
    }
}

TEST_P(Proofs, MovesOutOfTurnAndIllegalMatchesAreRefused) {
    createMatch("TURNSAAAAA", *alice, "alice", "bob");
    const std::string start = stored(*alice, "alice", "TURNSAAAAA");
    Json doc(MatchDocument::parse(start));
    // bob plays before alice: his proof and his write are both refused.
    Fields early = roundFields(doc.get(), "bob", {20, 0});
    // The proof itself is well formed; it is refused because alice has to play first in round 1.
    EXPECT_EQ(postProof(*bob, "TURNSAAAAA", 1, early).status, 422);
    MatchDocument::setString(doc.get(), "opp_score_1", printed(20));
    MatchDocument::setString(doc.get(), "game_next_move", "alice");
    EXPECT_EQ(
        bob->call("PUT", findTarget("games_bob", "game_id", "TURNSAAAAA"), MatchDocument::print(doc.get())).status,
        422);
    // Only the opponent chooses the creator's trouble maker, and only before his first round.
    Json chosen(MatchDocument::parse(start));
    // The values are ones a choice could have, but alice is the creator and may not choose her own
    // trouble maker.
    MatchDocument::setString(chosen.get(), "game_trouble_maker", "3");
    MatchDocument::setString(chosen.get(), "trouble_maker_round", "2");
    EXPECT_EQ(alice->call("PUT", findTarget("games_alice", "game_id", "TURNSAAAAA"), MatchDocument::print(chosen.get()))
                  .status,
              422);
    EXPECT_EQ(stored(*alice, "alice", "TURNSAAAAA"), start);

    // A new match starts from the creation values, by its creator.
    struct NewMatch {
        // Each row sets one member of a fresh document and names who posts it. In the row where
        // bob is the caller the turn count "1" is already the starting value, so the document
        // stays legal and just the caller is wrong.
        const char* name;
        TestClient* caller;
        const char* key;
        const char* value;
    } refused[] = {
        {"a head start", alice.get(), "user_score_1", "1.000000"},
        {"a match created for someone else", bob.get(), "game_turn_count", "1"},
        {"a match that starts ended", alice.get(), "game_state", "end"},
        {"a winner at the start", alice.get(), "game_winner", "alice"},
        {"a later round", alice.get(), "game_turn_count", "2"},
    };
    for (const NewMatch& m : refused) {
        SCOPED_TRACE(m.name);
        Json fresh(MatchDocument::parse(MatchDocument::create("FRESHAAAAA", "alice", "bob", 1, 3)));
        MatchDocument::setString(fresh.get(), m.key, m.value);
        Reply r = m.caller->call("POST", "/v1/db/VUZORU/games_bob", MatchDocument::print(fresh.get()));
        EXPECT_EQ(r.status, 422) << r.body;
    }
    // The same id is used for each refused match, so one lookup shows that none of them was
    // stored.
    EXPECT_EQ(bob->call("GET", findTarget("games_bob", "game_id", "FRESHAAAAA")).status, 404);
}

TEST_P(Proofs, EitherPlayerResignsAnActiveMatchOnly) {
    for (TestClient* who : {alice.get(), bob.get()}) {
        const std::string name = who == alice.get() ? "alice" : "bob";
        SCOPED_TRACE(name);
        const std::string id = "RESIGN" + name;
        createMatch(id, *alice, "alice", "bob");
        // After this round bob is to move, so alice's resignation comes out of turn while bob's
        // comes in his own. Both must be accepted.
        playRound(*alice, "alice", id, {21, 0});
        cJSON* doc = MatchDocument::parse(stored(*who, name, id));
        MatchWrite write;
        ASSERT_TRUE(MatchTurn::resign(doc, name, write));
        cJSON_Delete(doc);
        EXPECT_EQ(writeBoth(*who, id, write.json), 200);
        // Ended: neither a second resignation the other way nor a round changes it.
        Json again(MatchDocument::parse(write.json));
        // Names the player who resigned as the winner. Alice sends it in both passes, and an ended
        // match refuses the change.
        MatchDocument::setString(again.get(), "game_winner", name);
        EXPECT_EQ(
            alice->call("PUT", findTarget("games_alice", "game_id", id), MatchDocument::print(again.get())).status,
            422);
    }
    // Two matches have ended by now, one resigned by each player, so each of them can claim
    // exactly one win.
    EXPECT_EQ(postScore(*alice, "matches_won", "alice", 1).status, 200) << "bob resigned";
    EXPECT_EQ(postScore(*bob, "matches_won", "bob", 1).status, 200) << "alice resigned";
}

TEST_P(Proofs, ScoresNeedVerifiedResults) {
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 18.5).status, 422) << "no proof at all";
    EXPECT_EQ(postScore(*alice, "best_match_avg", "alice", 18.5).status, 422);
    EXPECT_EQ(postScore(*alice, "matches_won", "alice", 1).status, 422);
    // A list the service does not know how to back with proofs is refused and not stored
    // unchecked.
    EXPECT_EQ(postScore(*alice, "any_other_list", "alice", 1).status, 422);
    // 18.5 is exact in binary, so the float in the proof and the double in the score are the same
    // number.
    Reply stop = postStop(*alice, "alice", 18.5f);
    ASSERT_EQ(stop.status, 200) << stop.body;
    EXPECT_EQ(jsonString(stop.json(), "total"), printed(18.5f));
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 18.5).status, 200);
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 18.4).status, 422);
    EXPECT_EQ(postScore(*bob, "fastest_pitstop", "bob", 18.5).status, 422) << "alice's stop backs only alice";
    // Bob sends a proof that names alice; a stop must belong to the account that posts it.
    EXPECT_EQ(postStop(*bob, "alice", 10.0f).status, 422) << "a stop of another player";
    // A slower stop later keeps the best one.
    ASSERT_EQ(postStop(*alice, "alice", 25.0f).status, 200);
    EXPECT_EQ(postScore(*alice, "fastest_pitstop", "alice", 18.5).status, 200);
}

// Each mode makes the worker fail in its own way, and the service has to turn that into a 422 for
// the one request. The honest stop sent right after shows that a worker is available again.
TEST_P(Proofs, AWorkerThatFailsCostsOneReplayOnly) {
    struct Failure {
        const char* mode;
        long status;
    } failures[] = {{"crash", 422}, {"spin", 422}, {"hog", 422}, {"garbage", 422}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.mode);
        Reply bad = postStop(*alice, "alice", 20.0f, f.mode);
        EXPECT_EQ(bad.status, f.status) << bad.body;
        Reply good = postStop(*alice, "alice", 20.0f);
        EXPECT_EQ(good.status, 200) << good.body;
    }
    // Requests that never reach a worker: the proof must be one line of base64.
    for (const char* body :
         {R"({"kind":"stop","proof":"AAAA\nAAAA"})", R"({"kind":"stop","proof":"not base64!"})",
          R"({"kind":"stop","proof":""})", R"({"kind":"lap","proof":"AAAA"})", R"({"kind":"round","proof":"AAAA"})"}) {
        // These answer 400 where a failed replay answers 422. The \n in the raw string is a JSON
        // escape, so the decoded proof really contains a line break; the "round" body lacks its
        // match and round number.
        SCOPED_TRACE(body);
        EXPECT_EQ(alice->call("POST", "/v1/proofs", body).status, 400);
    }
    EXPECT_TRUE(m_server.running());
}

TEST_P(Proofs, ASaturatedPoolAnswersBusyAndRecovers) {
    // The running service has two workers, so it is replaced by one with a single worker and a
    // queue of one.
    m_server.stop();
    ASSERT_TRUE(startServer(m_server, refereeArgs({"--referee-workers", "1", "--referee-queue", "1"})))
        << readFile(logFile());
    // Each hanging proof holds the one worker for its deadline; the queue takes one more.
    std::vector<long> statuses(4);
    // Both vectors get their full size before the threads start. Each thread writes its own
    // element, so no lock is needed, and the results are read after the joins.
    std::vector<std::string> retryAfter(4);
    std::vector<std::thread> senders;
    for (size_t i = 0; i < statuses.size(); ++i) {
        senders.emplace_back([&, i] {
            // Every thread has its own client, because a client keeps the state of its last
            // request. The token from before the restart still works, since sessions are stored in
            // the database.
            TestClient c(m_server.baseUrl());
            c.token = alice->token;
            Reply r = postStop(c, "alice", 20.0f, "spin");
            statuses[i] = r.status;
            retryAfter[i] = r.retryAfter;
        });
    }
    for (auto& t : senders) t.join();
    int busy = 0;
    for (size_t i = 0; i < statuses.size(); ++i) {
        // With one proof running and one queued, further ones get 503 and a Retry-After; those
        // that reached the worker end with 422 when the deadline passes. How many are turned away
        // depends on timing, as a late sender may find a free place, so the test asks for at least
        // one.
        EXPECT_TRUE(statuses[i] == 503 || statuses[i] == 422) << statuses[i];
        if (statuses[i] == 503) {
            ++busy;
            EXPECT_FALSE(retryAfter[i].empty());
        }
    }
    EXPECT_GE(busy, 1);
    TestClient after(m_server.baseUrl());  // the restarted service listens on a new port
    after.token = alice->token;
    EXPECT_EQ(postStop(after, "alice", 20.0f).status, 200);
}

TEST_P(Proofs, AnotherProcessAcceptsTheRoundThisOneVerified) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "one process opens an SQLite database";
    ServerProcess second;
    // Uses the same arguments as the first process, so both work on one database with a referee of
    // their own.
    ASSERT_TRUE(startServer(second, refereeArgs({}))) << readFile(logFile());
    TestClient aliceThere(second.baseUrl());
    aliceThere.token = alice->token;
    createMatch("SHAREDPROC", *alice, "alice", "bob");
    const std::string json = stored(*alice, "alice", "SHAREDPROC");
    Json doc(MatchDocument::parse(json));
    Fields f = roundFields(doc.get(), "alice", {22.5f, 1});
    // Verified through the first process; the write goes to the second. It can pass there only if
    // the verified round is kept in the shared database and not in the memory of one process.
    ASSERT_EQ(postProof(*alice, "SHAREDPROC", 1, f).status, 200);
    EXPECT_EQ(aliceThere
                  .call("PUT", findTarget("games_alice", "game_id", "SHAREDPROC"), turn(json, "alice", {22.5f, 1}))
                  .status,
              200);
    EXPECT_EQ(aliceThere.call("GET", "/v1/proofs/VUZORU/SHAREDPROC/alice/1").status, 200);
    second.stop();
}

INSTANTIATE_TEST_SUITE_P(Engines, Proofs, ::testing::Values("sqlite", "postgresql"), engineName);

// Without a referee the service still keeps the turn rules; it verifies no proofs.
class Unrefereed : public Service {};

TEST_P(Unrefereed, MovesAreCheckedButNoProofsAreTaken) {
    auto alice = player("alice");
    auto bob = player("bob");
    std::string doc = MatchDocument::create("PLAINAAAAA", "alice", "bob", 1, 2);
    ASSERT_EQ(alice->call("POST", "/v1/db/VUZORU/games_alice", doc).status, 200);
    // The body has the form a refereed service takes, so the 404 comes from the missing referee
    // and not from a malformed request.
    EXPECT_EQ(alice->call("POST", "/v1/proofs", R"({"kind":"stop","proof":"AAAA"})").status, 404);
    Json edited(MatchDocument::parse(doc));
    // Writes a time for bob into alice's new match without any turn being played. The rules on
    // moves refuse it although no proof can be asked for.
    MatchDocument::setString(edited.get(), "opp_score_1", "1.000000");
    EXPECT_EQ(alice->call("PUT", findTarget("games_alice", "game_id", "PLAINAAAAA"), MatchDocument::print(edited.get()))
                  .status,
              422);
}

INSTANTIATE_TEST_SUITE_P(Engines, Unrefereed, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
