// Two players on two driver processes, each with its own data folder, against the real service on
// an ephemeral port. Everything a player does goes through the hub's screens by touches: account
// creation, the challenge by name, the trouble maker choices, every round played by the stop bot,
// the resignation and the rematch. The stored documents and top lists are then read back. The
// service replays every round's proof with the build's referee: no honest round may be refused.

#include <cJSON.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "ServiceProcess.h"

namespace {

const char* const kCreator = "alicerace";
const char* const kOpponent = "bobracer";
// The splash hands over to the hub after 10 simulated seconds.
const std::string kBoot = "wait 10\nidle\n";

struct TurnLine {
    std::string game;
    int round = 0;
    std::string trouble, troubleSeen;
    int chose = 0, outcome = 0;
};

std::vector<TurnLine> turnsOf(const std::string& output) {
    std::vector<TurnLine> turns;
    const std::regex line(
        R"(bot match: done game=(\S*) round=(\d+) trouble=(\S+) trouble_seen=(\S+) chose=(\d) outcome=(\d+))");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
        TurnLine t;
        t.game = (*it)[1];
        t.round = std::stoi((*it)[2]);
        t.trouble = (*it)[3];
        t.troubleSeen = (*it)[4];
        t.chose = std::stoi((*it)[5]);
        t.outcome = std::stoi((*it)[6]);
        turns.push_back(t);
    }
    return turns;
}

// "game {...}" lines by game id.
std::map<std::string, std::string> gamesOf(const std::string& output) {
    std::map<std::string, std::string> games;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("game {", 0) != 0) continue;
        const std::string json = l.substr(5);
        cJSON* doc = cJSON_Parse(json.c_str());
        if (const cJSON* id = cJSON_GetObjectItemCaseSensitive(doc, "game_id"); cJSON_IsString(id))
            games[id->valuestring] = json;
        cJSON_Delete(doc);
    }
    return games;
}

std::string member(const std::string& json, const char* key) {
    cJSON* doc = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(doc, key);
    std::string value = cJSON_IsString(item) ? item->valuestring : "";
    cJSON_Delete(doc);
    return value;
}

std::string setting(const std::string& output, const std::string& key) {
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    std::smatch m;
    return std::regex_search(output, m, line) ? m[2].str() : "unset";
}

bool ranked(const std::string& output, const std::string& list, const std::string& name) {
    return output.find("rank " + list + " " + name + " ") != std::string::npos;
}

const std::string kCheck = kBoot +
                           "games\nget matches_won\nget win_streak\nget all_matches\n"
                           "toplist matches_won\ntoplist fastest_pitstop\ntoplist best_match_avg\n";

}  // namespace

TEST(MatchEndToEnd, TwoPlayersPlayThreeRoundsResignARematchAndShareOneRecord) {
    ServiceProcess service;
    ASSERT_TRUE(service.start());
    if (tvo::test::realRefereeBuilt()) {
        EXPECT_TRUE(service.verifiesRounds()) << "every round should be refereed";
    }
    std::string out;

    // Accounts through the settings screen.
    ASSERT_EQ(service.runDriver("b", kBoot + "account create " + kOpponent + " pitcrew77\nidle\n", out), 0) << out;
    ASSERT_EQ(service.runDriver("a", kBoot + "account create " + kCreator + " pitcrew77\nidle\n", out), 0) << out;

    // Both players at once: the creator challenges by name with the jack drop and plays its three
    // rounds leaving a nut loose each time; the opponent picks brake dust before its first round
    // and plays whenever the list shows its turn.
    std::string creatorTurns = kBoot + "bot challenge " + kOpponent + " --trouble jack\n";
    std::string opponentTurns = kBoot;
    // The creator's first round goes back to the list at once, before the service has answered:
    // the round must still reach the opponent (who otherwise waits for a turn that never comes).
    for (int round = 0; round < 3; ++round) {
        creatorTurns += std::string("bot match --opponent ") + kOpponent + " --mistakes loose-nut --wait 120" +
                        (round == 0 ? " --back-early" : "") + "\n";
        opponentTurns += std::string("bot match --opponent ") + kCreator + " --trouble dust --wait 120\n";
    }
    const ServiceProcess::Run creatorRun = service.startDriver("a", creatorTurns);
    const ServiceProcess::Run opponentRun = service.startDriver("b", opponentTurns);
    std::string creatorOut, opponentOut;
    const int creatorStatus = ServiceProcess::finish(creatorRun, creatorOut);
    // A creator that gave up leaves the opponent waiting for a turn that never comes.
    if (creatorStatus != 0) ServiceProcess::abandon(opponentRun);
    ASSERT_EQ(creatorStatus, 0) << creatorOut;
    ASSERT_EQ(ServiceProcess::finish(opponentRun, opponentOut), 0) << opponentOut;
    const std::vector<TurnLine> creator = turnsOf(creatorOut), opponent = turnsOf(opponentOut);
    ASSERT_EQ(creator.size(), 3u) << creatorOut;
    ASSERT_EQ(opponent.size(), 3u) << opponentOut;
    EXPECT_NE(creatorOut.find("message New Match: Best Average Time after 3 rounds wins!"), std::string::npos);
    for (const std::string* output : {&creatorOut, &opponentOut})
        EXPECT_EQ(output->find("Round Not Counted"), std::string::npos) << *output;
    // Only the opponent's first turn asks for a trouble maker.
    EXPECT_EQ(opponent[0].chose, 1);
    EXPECT_EQ(opponent[1].chose + opponent[2].chose + creator[0].chose + creator[1].chose + creator[2].chose, 0);

    std::string creatorCheck, opponentCheck;
    ASSERT_EQ(service.runDriver("a", kCheck + "expect-node name:completedRow0\n", creatorCheck), 0) << creatorCheck;
    ASSERT_EQ(service.runDriver("b", kCheck + "expect-node name:completedRow0\n", opponentCheck), 0) << opponentCheck;
    const auto creatorGames = gamesOf(creatorCheck), opponentGames = gamesOf(opponentCheck);
    ASSERT_EQ(creatorGames.size(), 1u);
    const std::string id = creator[0].game;
    ASSERT_TRUE(creatorGames.count(id));
    ASSERT_TRUE(opponentGames.count(id));
    const std::string doc = creatorGames.at(id);
    EXPECT_EQ(doc, opponentGames.at(id)) << "the two stored copies differ";
    EXPECT_EQ(member(doc, "game_state"), "end");
    EXPECT_EQ(member(doc, "game_opp_trouble_maker"), "2");
    EXPECT_EQ(member(doc, "game_trouble_maker"), "1");

    // Every trouble maker shows in the round it belongs to, and only there.
    const int creatorRound = std::stoi(member(doc, "trouble_maker_round"));
    const int opponentRound = std::stoi(member(doc, "trouble_maker_opp_round"));
    EXPECT_TRUE(creatorRound == 2 || creatorRound == 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(creator[size_t(r)].round, r + 1);
        EXPECT_EQ(opponent[size_t(r)].round, r + 1);
        EXPECT_EQ(creator[size_t(r)].troubleSeen, r + 1 == creatorRound ? "dust" : "none") << "creator round " << r + 1;
        EXPECT_EQ(opponent[size_t(r)].troubleSeen, r + 1 == opponentRound ? "jack" : "none")
            << "opponent round " << r + 1;
    }

    // The winner is the one the penalised sums give (single precision, a tie to the creator).
    float creatorSum = 0, opponentSum = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        creatorSum += std::stof(member(doc, ("user_score" + suffix).c_str())) +
                      0.5f * float(std::stoi(member(doc, ("user_loose_nuts" + suffix).c_str())));
        opponentSum += std::stof(member(doc, ("opp_score" + suffix).c_str())) +
                       0.5f * float(std::stoi(member(doc, ("opp_loose_nuts" + suffix).c_str())));
        EXPECT_EQ(member(doc, ("user_loose_nuts" + suffix).c_str()), "1");
    }
    const std::string winner = opponentSum < creatorSum ? kOpponent : kCreator;
    EXPECT_EQ(winner, kOpponent) << "the loose nuts should have cost the creator the match";
    EXPECT_EQ(member(doc, "game_winner"), winner);
    EXPECT_EQ(opponent[2].outcome, 1);
    EXPECT_NE(opponentOut.find("message Result: You Won"), std::string::npos);
    EXPECT_EQ(setting(opponentCheck, "win_streak"), "1");
    EXPECT_EQ(setting(creatorCheck, "win_streak"), "0") << "the creator's device counts its loss too";
    EXPECT_EQ(setting(opponentCheck, "matches_won"), "1");
    EXPECT_EQ(setting(creatorCheck, "matches_won"), "0");
    EXPECT_EQ(setting(creatorCheck, "all_matches"), "1");
    EXPECT_TRUE(ranked(opponentCheck, "matches_won", kOpponent));
    EXPECT_FALSE(ranked(opponentCheck, "matches_won", kCreator));
    for (const char* list : {"fastest_pitstop", "best_match_avg"})
        for (const char* player : {kCreator, kOpponent})
            EXPECT_TRUE(ranked(opponentCheck, list, player)) << list << " " << player;

    // A rematch is a new match; the opponent skips its chooser and resigns it.
    ASSERT_EQ(service.runDriver("a",
                                kBoot + "bot rematch --opponent " + kOpponent + " --trouble windshield\n" +
                                    "bot match --opponent " + kOpponent + " --wait 60\n",
                                out),
              0)
        << out;
    ASSERT_EQ(service.runDriver(
                  "b", kBoot + "bot match --opponent " + kCreator + " --trouble none --resign --wait 60\n", out),
              0)
        << out;
    EXPECT_NE(out.find("chose=1"), std::string::npos) << out;
    ASSERT_EQ(service.runDriver("a", kCheck, creatorCheck), 0) << creatorCheck;
    ASSERT_EQ(service.runDriver("b", kCheck, opponentCheck), 0) << opponentCheck;
    const auto afterA = gamesOf(creatorCheck), afterB = gamesOf(opponentCheck);
    ASSERT_EQ(afterA.size(), 2u);
    ASSERT_EQ(afterB.size(), 2u);
    EXPECT_EQ(afterA.at(id), doc) << "the first match changed after the rematch";
    for (const auto& [gameId, json] : afterA) {
        EXPECT_EQ(json, afterB.at(gameId));
        if (gameId == id) continue;
        EXPECT_EQ(member(json, "game_state"), "end");
        EXPECT_EQ(member(json, "game_winner"), kCreator);
        EXPECT_EQ(member(json, "game_next_move"), "over");
        EXPECT_EQ(member(json, "game_opp_trouble_maker"), "3");
        EXPECT_EQ(member(json, "game_trouble_maker"), "0");
    }
    EXPECT_EQ(setting(opponentCheck, "win_streak"), "0");
    EXPECT_EQ(setting(creatorCheck, "matches_won"), "1");
    // The creator's device counts the win it learnt from its list: the streak after a loss, and the
    // top list of wins.
    EXPECT_EQ(setting(creatorCheck, "win_streak"), "1");
    EXPECT_TRUE(ranked(creatorCheck, "matches_won", kCreator)) << creatorCheck;
    EXPECT_EQ(setting(opponentCheck, "all_matches"), "2");

    // A resignation the service no longer takes: the creator keeps a third match's screen open (its
    // round played, the opponent to move) while the opponent resigns on the other device; the
    // creator's Resign then changes nothing on its device (no streak reset, no push), it is told
    // why, and the stored match keeps the opponent's resignation.
    ASSERT_EQ(service.runDriver("a",
                                kBoot + "bot rematch --opponent " + kOpponent + " --trouble none\n" +
                                    "bot match --opponent " + kOpponent + " --wait 60\n",
                                out),
              0)
        << out;
    const std::string ready = service.root() + "/stale-screen-ready", go = service.root() + "/stale-screen-go";
    const ServiceProcess::Run stale = service.startDriver(
        "a", kBoot + "tap name:theirTurnRow0\nidle\nwait 1\nexpect-node name:resignButton\nsignal " + ready +
                 "\nawait " + go + " 120\ntap name:resignButton\nwait 0.5\nanswer yes\nwait 0.5\nidle\nwait 1\n" +
                 "dump\nget win_streak\n");
    for (int i = 0; i < 1200 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool staleReady = std::filesystem::exists(ready);
    std::string resignOut;
    const int resigned = staleReady ? service.runDriver("b",
                                                        kBoot + "bot match --opponent " + kCreator +
                                                            " --trouble none --resign --wait 60\n",
                                                        resignOut)
                                    : -1;
    std::ofstream(go) << "go\n";
    std::string staleOut;
    const int staleStatus = ServiceProcess::finish(stale, staleOut);
    ASSERT_TRUE(staleReady) << staleOut;
    ASSERT_EQ(resigned, 0) << resignOut;
    ASSERT_EQ(staleStatus, 0) << staleOut;
    EXPECT_NE(staleOut.find("This match is already over."), std::string::npos) << staleOut;
    EXPECT_EQ(setting(staleOut, "win_streak"), "1") << "a refused resignation resets no streak";
    ASSERT_EQ(service.runDriver("a", kCheck, creatorCheck), 0) << creatorCheck;
    for (const auto& [gameId, json] : gamesOf(creatorCheck)) {
        if (afterA.count(gameId)) continue;
        EXPECT_EQ(member(json, "game_winner"), kCreator) << "the opponent's resignation stands";
        EXPECT_EQ(member(json, "game_next_move"), "over");
    }
}
