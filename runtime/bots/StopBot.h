// A bot that plays one whole pit stop through touches only, as a player would: it finds the pit
// stop's objects in the running scene, reads their positions and states, and taps and drags them
// with one finger. Nothing about the art is built in: every point it touches comes from a node.
//
// The bot can make the mistakes a player makes (a wrong-tool tap, a gas can let go short of the
// filler, a lug nut left loose in an online round), arm the trouble makers before the stop is
// built, and play the tutorial, leaving it by either of its two exits.
#pragma once

#include <string>
#include <vector>

class iphoneInGame;

namespace tvo::runtime {

class GameHost;
class ScriptRunner;

struct StopBotOptions {
    // Mistakes.
    bool wrongTool = false;  // one tap with the air gun in the wrong mode (right side)
    bool shortCan = false;   // the first gas can let go short of the filler
    bool looseNut = false;   // one nut left untightened on the left side (online only)
    // The stop to play.
    bool tutorial = false;          // play the tutorial (needs no running stop)
    bool tutorialRealStop = false;  // leave the tutorial by its "real stop" button instead of the exit
    bool online = false;            // "multiplayer_mode" true when the bot starts the stop itself
    // Trouble makers armed before the stop is built (as the match screen would).
    bool brakeDust = false, jackDrop = false, windshield = false;
    // Start a stop through the loading scene when none is running (the hub's way).
    bool startStop = true;
    // Wait for the end of the stop (results revealed, the hub, the tutorial left); off: return
    // once the last drop (and the wipe) is done.
    bool waitForEnd = true;
    // Pour a gas can whenever one is ready between other jobs (off: only when asked).
    bool pourWhenReady = true;
    // Pause between two actions, in simulated seconds.
    double actionGap = 0.05;
    // Give up after this many simulated seconds.
    double timeout = 400;
};

struct StopBotReport {
    bool finished = false;
    std::string error;
    std::string ending;  // "results", "hub", "tutorial-hub", "tutorial-stop"
    float totalTime = -1, rightSideTime = -1, leftSideTime = -1, reactionTime = -1, jackTime = -1, tiresTime = -1,
          fuelTime = -1;
    int looseNuts = 0;
    bool mistakeMade = false;
    bool timedOut = false;
    double simulatedSeconds = 0;     // from the start of the run to its end
    std::vector<std::string> steps;  // what the bot did, in order
};

class StopBot {
public:
    StopBot(GameHost& host, StopBotOptions options);

    // Plays the stop to its end (results revealed, back at the hub, or the tutorial left).
    bool run();
    const StopBotReport& report() const { return m_report; }

    // Parses "--mistakes wrong-tool,short-can,loose-nut", "--tutorial", "--online",
    // "--trouble dust,jack,windshield", "--real-stop", "--gap SECONDS", "--timeout SECONDS".
    static bool parseArgs(const std::vector<std::string>& args, StopBotOptions& options, std::string& error);

    // The pit stop layer of the running scene, or nullptr.
    static iphoneInGame* findPitStop();
    // A time as the game's screens show it, without the leading spaces ("07.516", "1:02.345");
    // "-" for a time the stop did not reach.
    static std::string shownTime(float seconds);

    // Single jobs, for tests that play part of a stop; each returns false (and sets the report's
    // error) when the game did not react as it should.
    bool startStopIfNeeded();
    bool waitForStart();
    bool pourGasIfReady(bool shortOfFiller);
    bool loosenOrTightenNuts(bool tighten, int leaveLoose);
    bool setGunMode(bool tighten);
    bool wrongToolTap();
    bool pumpJack();
    bool fitTire();
    bool tapDropJack(bool allowLooseWait);
    bool wipeWindshield();
    bool waitForEnd();

private:
    bool fail(const std::string& why);
    void note(const std::string& what);
    void frames(int n);
    void gap();
    // Steps frames until `done` holds (true) or `seconds` pass (false).
    template <class Pred>
    bool waitFor(Pred done, double seconds);

    bool playSide(bool leftSide);
    bool playTutorialEnd();
    void pourOnTheWay();

    // One-finger gestures at design points.
    void tap(float x, float y);
    void press(float x, float y);
    void moveTo(float x, float y);
    void release();

    bool hidePromptIfShown();
    bool waitAllowed(int kind);

    GameHost& m_host;
    StopBotOptions m_options;
    StopBotReport m_report;
    double m_clock = 0;
    float m_fx = 0, m_fy = 0;
    bool m_down = false;
    bool m_hiding = false;
    int m_finger = 1;
};

// Adds "bot stop [--mistakes wrong-tool,short-can,loose-nut] [--tutorial] [--online]
// [--trouble dust,jack,windshield] [--real-stop]" to a script runner.
void registerStopBot(ScriptRunner& runner);
// The body of "bot stop": `args` are the words after "stop"; prints the summary line and the steps.
bool runStopBotCommand(ScriptRunner& runner, const std::vector<std::string>& args, std::string& error);

}  // namespace tvo::runtime
