// Two players on two driver processes against the real service, each driver also the player's
// device: each sees a banner for the other's turn and opens the match from it, as a player opening a
// notification on the phone does. The service verifies every round with the build's referee.

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "ServiceProcess.h"

namespace {

const char* const kCreator = "alicepush";
const char* const kOpponent = "bobpush";
const std::string kBoot = "wait 10\nidle\n";

struct BannerLine {
    std::string alert, gameId;
};

std::vector<BannerLine> bannersOf(const std::string& output) {
    std::vector<BannerLine> banners;
    const std::regex line(R"re(push: banner "([^"]*)" game_id=(\S*))re");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        banners.push_back({(*it)[1], (*it)[2]});
    return banners;
}

std::string setting(const std::string& output, const std::string& key) {
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    std::smatch m;
    return std::regex_search(output, m, line) ? m[2].str() : "unset";
}

std::string gameOf(const std::string& output) {
    const std::regex line(R"(bot match: done game=(\S*))");
    std::smatch m;
    return std::regex_search(output, m, line) ? m[1].str() : "";
}

// Opens the newest banner and lets the hub load the list and open the match it names; prints
// the settings that show what was opened.
const std::string kOpenNewest =
    "set curr_game_id string none\npush open\nidle\nget from_push_notification\nget curr_game_id\n";

}  // namespace

TEST(PushEndToEnd, EachPlayerSeesABannerForTheOthersTurnAndOpensTheMatchFromIt) {
    ServiceProcess service;
    ASSERT_TRUE(service.start());
    if (tvo::test::realRefereeBuilt()) {
        EXPECT_TRUE(service.verifiesRounds()) << "every round should be refereed";
    }
    std::string out;

    // Each device gets its registration id on its first start; the sign-in registers it.
    for (const char* player : {kOpponent, kCreator}) {
        const std::string dir = player == kOpponent ? "b" : "a";
        ASSERT_EQ(service.runDriver(dir, kBoot + "push fetch\naccount create " + player + " pitcrew77\nidle\n", out), 0)
            << out;
        EXPECT_TRUE(bannersOf(out).empty()) << out;
    }

    // The creator challenges and plays round 1: the opponent is told.
    ASSERT_EQ(service.runDriver("a",
                                kBoot + "bot challenge " + kOpponent + " --trouble jack\nbot match --opponent " +
                                    kOpponent + " --wait 60\n",
                                out),
              0)
        << out;
    const std::string gameId = gameOf(out);
    ASSERT_FALSE(gameId.empty()) << out;

    // The opponent's device shows it; opening it brings the hub up on that match (the chooser of
    // the creator's trouble maker comes first), then the opponent plays its round.
    ASSERT_EQ(service.runDriver("b",
                                kBoot + "push fetch\n" + kOpenNewest + "bot match --opponent " + kCreator +
                                    " --trouble dust --wait 60\npush fetch\n",
                                out),
              0)
        << out;
    std::vector<BannerLine> banners = bannersOf(out);
    ASSERT_EQ(banners.size(), 1u) << out;
    EXPECT_EQ(banners[0].alert, std::string(kCreator) + " has challenged you to a pit stop match!");
    EXPECT_EQ(banners[0].gameId, gameId);
    EXPECT_EQ(setting(out, "curr_game_id"), gameId) << out;
    EXPECT_EQ(setting(out, "from_push_notification"), "false") << out;

    // The creator's device: the opponent's round passed the move back.
    ASSERT_EQ(service.runDriver("a", kBoot + "push fetch\n" + kOpenNewest + "push banners\n", out), 0) << out;
    banners = bannersOf(out);
    ASSERT_EQ(banners.size(), 1u) << out;
    EXPECT_EQ(banners[0].alert, std::string(kOpponent) + " is waiting for your turn.");
    EXPECT_EQ(banners[0].gameId, gameId);
    EXPECT_EQ(setting(out, "curr_game_id"), gameId) << out;
    EXPECT_EQ(setting(out, "from_push_notification"), "false") << out;

    // A resignation tells the winner.
    ASSERT_EQ(service.runDriver("a", kBoot + "bot match --opponent " + kOpponent + " --resign --wait 60\n", out), 0)
        << out;
    ASSERT_EQ(service.runDriver("b", kBoot + "push fetch\n", out), 0) << out;
    banners = bannersOf(out);
    ASSERT_EQ(banners.size(), 1u) << out;
    EXPECT_EQ(banners[0].alert, std::string(kCreator) + " resigned from the game. You win.");
}
