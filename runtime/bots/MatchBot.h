// A bot that plays its player's turn of an online match through the hub's screens, with touches
// only: it waits on the match list until a match is its player's turn (pulling the list down to
// reload it), opens the match, picks a trouble maker when the chooser asks, presses Play, plays
// the round with the stop bot, waits on the round summary until the count-up and the submission
// are done, and goes back to the match list. It can also challenge a player by name and resign.
//
// Cloud answers take real time while the headless host's clock is simulated, so every wait on the
// service is bounded in real time.
#pragma once

#include <string>
#include <vector>

class iphoneMainMenu;

namespace tvo::runtime {

class GameHost;
class ScriptRunner;

struct MatchBotOptions {
    int trouble = -1;                   // code to pick when the chooser asks (0 skips); -1: skip
    std::string opponent;               // only a match against this player; empty: the first your-turn match
    double waitSeconds = 120;           // real seconds to wait for a turn
    bool resign = false;                // resign the match instead of playing it
    bool backEarly = false;             // leave the round summary and the match at once, before the service answers
    std::vector<std::string> stopArgs;  // handed to the stop bot ("--mistakes loose-nut")
};

struct MatchBotReport {
    std::string gameId;
    int round = 0;            // the round played (the match's turn count when it was opened)
    std::string trouble;      // the trouble maker armed for the round: none, dust, jack, windshield
    std::string troubleSeen;  // what the stop showed: none, dust, jack, windshield
    bool choseTroubleMaker = false;
    int outcome = 0;  // the hub's roundOutcome after the submission (4 passed, 1 won, 2 lost)
    float totalTime = 0;
    std::vector<std::string> messages;  // message boxes shown meanwhile, "title: message"
    std::string error;
};

class MatchBot {
public:
    MatchBot(GameHost& host, MatchBotOptions options) : m_host(host), m_options(std::move(options)) {}

    // One turn of a match (or a resignation).
    bool playTurn();
    // New Game, search by name, the found player, the chooser (`trouble`), and the new match's
    // screen; then back to the match list.
    bool challenge(const std::string& name);
    // Opens the first completed match against `opponent` and taps Rematch, then the chooser.
    bool rematch();
    // Steps frames until no cloud or HTTP call is pending and no loading overlay shows.
    bool waitIdle(double realSeconds = 30);
    const MatchBotReport& report() const { return m_report; }

    static bool parseArgs(const std::vector<std::string>& args, MatchBotOptions& options, std::string& error);

private:
    bool fail(const std::string& why);
    bool tapAt(float x, float y);
    bool tapNode(const std::string& name);
    void settle(double seconds = 0.5);
    bool toMatchList();
    bool chooseIfAsked();
    bool pullListDown();
    int findMyTurn(const iphoneMainMenu* hub) const;
    void collectMessages();

    GameHost& m_host;
    MatchBotOptions m_options;
    MatchBotReport m_report;
    size_t m_messagesSeen = 0;
};

// Adds "bot match [--trouble none|dust|jack|windshield] [--opponent NAME] [--wait SECONDS] [--resign]
// [--mistakes LIST]",
// "bot challenge NAME [--trouble ...]", "bot rematch --opponent NAME [--trouble ...]", "idle [SECONDS]",
// "games" and "toplist NAME" to a script runner; "bot stop ..." keeps working.
void registerMatchBot(ScriptRunner& runner);

}  // namespace tvo::runtime
