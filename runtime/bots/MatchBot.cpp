/*
 * Drives the hub's screens by touching nodes of the running scene, to play a turn, resign,
 * challenge a player or ask for a rematch. The three flows share one pattern: tap, let simulated
 * time pass with settle(), wait for the service with waitIdle(), then check which screen came up
 * before going on. Helpers return false after fail() has stored the reason, so callers just pass
 * the false upwards. The script commands at the end build a bot per call, run one flow and print
 * its report, or query the service directly.
 */
#include "runtime/bots/MatchBot.h"

#include <cJSON.h>

#include <chrono>
#include <cstdlib>
#include <ostream>

#include "cloud/CloudAPI.h"
#include "cloud/CloudRequestQueue.h"
#include "cloud/ScoreBoardService.h"
#include "cloud/StorageService.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/HttpClient.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneInGame.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchDocument.h"
#include "platform/Services.h"
#include "platform/recording/RecordingMessageBox.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/NetworkWait.h"
#include "runtime/script/NodeSelector.h"
#include "runtime/script/ScriptRunner.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

namespace tvo::runtime {

namespace {

// One id for the down, move and up events, so that they belong to the same touch.
constexpr int kFinger = 92;
using Clock = std::chrono::steady_clock;

// Null while no scene runs or the running scene holds no hub, as during a pit stop. Callers look
// the hub up again after stepping frames, because a scene change can replace it.
iphoneMainMenu* runningHub() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
}

// The hub's screen in view, 0 while another scene runs.
int screenInView() {
    const iphoneMainMenu* hub = runningHub();
    return hub ? HubView(*hub).currentScreen() : 0;
}

// Codes 1 to 3 also end the chooser's button names, so "jack" leads to a tap on "troubleMaker2".
// An unknown word gives -2 because -1 already stands for an option that was not set.
int troubleCode(const std::string& name) {
    if (name == "dust") return 1;
    if (name == "jack") return 2;
    if (name == "windshield") return 3;
    if (name == "none") return 0;
    return -2;
}

// Reads the shared flags in a fixed order: if more than one were set, the first one tested would
// be reported.
std::string armedTrouble() {
    const ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (shared->bBrakeDustActive) return "dust";
    if (shared->bJackDropActive) return "jack";
    if (shared->bTearOffActive) return "windshield";
    return "none";
}

// Uses the world box, so the point holds however deeply the node is nested in the scene.
Vec2 centreOf(const Node* node) {
    const Rect box = node->worldBoundingBox();
    return Vec2(box.getMidX(), box.getMidY());
}

}  // namespace

// Gathers the message boxes first, so a failed run's report still shows what the game told the
// player. The constant false lets callers write `return fail(...)`.
bool MatchBot::fail(const std::string& why) {
    collectMessages();
    m_report.error = why;
    return false;
}

// Continues from m_messagesSeen, so calling it again adds only newer boxes. Each flow sets that
// index to the recorder's current size at its start, which keeps boxes from earlier commands out
// of the report.
void MatchBot::collectMessages() {
    const auto& shown = platform::recorders().messageBox->shown();
    for (; m_messagesSeen < shown.size(); ++m_messagesSeen)
        m_report.messages.push_back(shown[m_messagesSeen].title + ": " + shown[m_messagesSeen].message);
}

// Passes simulated time for animations and transitions. It does not give the service real time to
// answer; waitIdle() does that.
void MatchBot::settle(double seconds) { m_host.advance(seconds); }

// The frame between down and up lets the scene handle the press before the release, and the frame
// after it lets the tap take effect before the caller looks at the screen.
bool MatchBot::tapAt(float x, float y) {
    m_host.touchDown(kFinger, Vec2(x, y));
    m_host.stepFrames(1);
    m_host.touchUp(kFinger, Vec2(x, y));
    m_host.stepFrames(1);
    return true;
}

bool MatchBot::tapNode(const std::string& name) {
    Node* node = findNode("name:" + name);
    if (!node) return fail("no '" + name + "' on the screen");
    // A hidden or disabled menu item fails here with a clear reason, instead of a tap that does
    // nothing and a puzzling error some steps later. Nodes of other types are tapped without this
    // check.
    if (auto* item = dynamic_cast<MenuItem*>(node); item && (!item->isVisible() || !item->isEnabled()))
        return fail("'" + name + "' is not offered now");
    const Vec2 at = centreOf(node);
    return tapAt(at.x, at.y);
}

bool MatchBot::waitIdle(double realSeconds) {
    // The loop below blocks the thread while answers arrive, so it must not start where blocking
    // is impossible.
    if (!kCanBlockForNetwork) return fail("the match bot waits for the service, which a browser page cannot do");
    // Real time, cut to whole milliseconds: 0.25 gives 250.
    const auto deadline = Clock::now() + std::chrono::milliseconds(int(realSeconds * 1000));
    int quietFrames = 0;
    // Completions may issue their follow-up calls a frame later, so idle must last a few frames.
    while (quietFrames < 10) {
        // Looked up in each round, since the frame stepped below may change the scene.
        iphoneMainMenu* hub = runningHub();
        // Either request queue or the loading overlay is enough to count as busy. Without a
        // running hub only the two queues decide.
        const bool busy = tvo::cloud::CloudRequestQueue::getInstance()->pendingCount() > 0 ||
                          HttpClient::getInstance()->pendingCount() > 0 ||
                          (hub && hub->getChildByTag(iphoneMainMenu::kLoadingTag));
        // One busy frame starts the count over: after nine quiet frames and a busy one, ten more
        // quiet ones are needed.
        quietFrames = busy ? 0 : quietFrames + 1;
        if (Clock::now() > deadline) return fail("the service did not answer in time");
        m_host.stepFrames(1);
        // Simulated frames pass far faster than the network, so a busy round gives up a little
        // real time. Quiet rounds skip the pause.
        if (busy) pauseForNetwork(std::chrono::milliseconds(2));
    }
    return true;
}

// Walks back to the match list one screen at a time: each attempt looks at the screen in view and
// taps the one button that leads on from it. Eight attempts bound the walk, so screens that lead
// back to each other end in an error, not an endless loop.
bool MatchBot::toMatchList() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The hub may still be on its way through the loading scene.
        for (int i = 0; i < 600 && !runningHub(); ++i) m_host.stepFrames(1);
        iphoneMainMenu* hub = runningHub();
        if (!hub) return fail("the hub is not running");
        // The screen is read only after pending answers are in, as an answer can still switch it.
        if (!waitIdle()) return false;
        settle();
        switch (screenInView()) {
            case iphoneMainMenu::kScreenMatchList: return true;
            case iphoneMainMenu::kScreenSummary:
                if (!tapNode("summaryBack")) return false;
                break;
            case iphoneMainMenu::kScreenTroubleMaker:
                if (!tapNode("troubleMakerSkip")) return false;
                break;
            case iphoneMainMenu::kScreenNoConnection:
                if (!tapNode("tryAgain")) return false;
                break;
            case iphoneMainMenu::kScreenWelcome:
                // A signed-in hub is still loading its list, or has no matches: ask for new-match.
                if (!tapNode("newGameButton")) return false;
                break;
            default:
                // A screen without a Back button (the settings screen after signing up): New Game leads
                // on to one that has it.
                if (!findNode("name:back" + std::to_string(screenInView()))) {
                    // The next attempt then finds the screen that New Game opened and leaves it by
                    // its Back button.
                    if (!tapNode("newGameButton")) return false;
                    break;
                }
                // Back buttons are named after their screen's number, so screen 7 would need a
                // node called "back7".
                if (!tapNode("back" + std::to_string(screenInView()))) return false;
                break;
        }
        settle();
    }
    return fail("the match list did not come up");
}

// Gives an index into the hub's your-turn matches, not a row of the list, or -1 when none fits.
// With an empty opponent the first match is taken; otherwise the name must be equal, including
// case.
int MatchBot::findMyTurn(const iphoneMainMenu* hub) const {
    const std::vector<GameProperties>& mine = HubView(*hub).myTurnMatches();
    for (size_t i = 0; i < mine.size(); ++i)
        if (m_options.opponent.empty() || mine[i].oppName == m_options.opponent) return int(i);
    return -1;
}

bool MatchBot::pullListDown() {
    // Pull the list down by 40 points and let go: the list reloads.
    const Size win = HubView(*runningHub()).winSize();
    // Two thirds across and half way up the window, which leaves room for the whole drag.
    const Vec2 from(win.width * 2 / 3, win.height / 2);
    m_host.touchDown(kFinger, from);
    m_host.stepFrames(1);
    // Eight moves of 5 points, a frame apart, make the 40 points, so the list sees a drag and not
    // a jump. The release at 40 matches the last move.
    for (int step = 1; step <= 8; ++step) {
        m_host.touchMove(kFinger, from - Vec2(0, 5.0f * float(step)));
        m_host.stepFrames(1);
    }
    m_host.touchUp(kFinger, from - Vec2(0, 40));
    m_host.stepFrames(1);
    // Letting go starts the reload; the caller may read the match lists only once its answer is
    // in.
    if (!waitIdle()) return false;
    settle();
    return true;
}

// Succeeds at once when the chooser is not in view, so callers can use it wherever the chooser may
// or may not appear. It returns only after the calls that follow the choice have ended.
bool MatchBot::chooseIfAsked() {
    iphoneMainMenu* hub = runningHub();
    if (!hub || screenInView() != iphoneMainMenu::kScreenTroubleMaker) return true;
    settle();
    // Both -1 and 0 become 0, which means that no trouble maker is tapped.
    const int code = m_options.trouble > 0 ? m_options.trouble : 0;
    if (code > 0 && !tapNode("troubleMaker" + std::to_string(code))) return false;
    // Tapped in both cases: after a pick the same button leaves the chooser. For "dust" the taps
    // are troubleMaker1 and then troubleMakerSkip; for "none" just the second.
    if (!tapNode("troubleMakerSkip")) return false;
    // Tells that the chooser was shown and left, even if nothing was picked.
    m_report.choseTroubleMaker = true;
    settle();
    return waitIdle();
}

// Finds a waiting match, opens it, and then resigns or plays the round and reads its result. Paths
// that succeed end on the match list, so the next command can start from there.
bool MatchBot::playTurn() {
    m_report = MatchBotReport{};
    m_messagesSeen = platform::recorders().messageBox->shown().size();
    if (!toMatchList()) return false;

    // Starts once the list is up, so the way there does not use up the waiting time. It is tested
    // between reloads, and a slow reload can therefore run past it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(int(m_options.waitSeconds * 1000));
    int index = -1;
    while (true) {
        iphoneMainMenu* hub = runningHub();
        if (!hub) return fail("the hub is gone");
        // Looked at before the deadline is tested, so even a wait of 0 seconds gets one look at
        // the list.
        if (screenInView() == iphoneMainMenu::kScreenMatchList && (index = findMyTurn(hub)) >= 0) break;
        if (Clock::now() > deadline) return fail("no match waited for this player's turn");
        // Real time between two reloads, for the opponent's move to reach the service and to keep
        // the bot from asking without a break.
        pauseForNetwork(std::chrono::milliseconds(150));
        // An answer may have brought up another screen. Pulling down makes sense on the match list
        // only, so the bot first goes back there.
        if (screenInView() != iphoneMainMenu::kScreenMatchList) {
            if (!toMatchList()) return false;
            continue;
        }
        if (!pullListDown()) return false;
    }

    iphoneMainMenu* hub = runningHub();
    // Row 0 comes before the your-turn matches, so match index 0 is row 1.
    const Node* row = HubView(*hub).matchRows()[size_t(index) + 1];
    const Vec2 at = centreOf(row);
    tapAt(at.x, at.y);
    settle();
    // The opponent's first turn reads the stored match before the chooser is offered.
    if (!waitIdle()) return false;
    settle();
    const auto& match = ZUV_SharedClass::sharedInstance()->currentMatch;
    // The opened match shows up as the shared current match; without it there is no game id or
    // round to report.
    if (!match) return fail("the match did not open");
    m_report.gameId = match->gameId;
    m_report.round = std::atoi(match->turnCount.c_str());
    // Comes before the check for the match screen, because the chooser, when offered, stands
    // between the list and that screen.
    if (!chooseIfAsked()) return false;
    if (screenInView() != iphoneMainMenu::kScreenMatch) return fail("the match screen did not come up");

    if (m_options.resign) {
        if (!tapNode("resignButton")) return false;
        settle();
        // The answer is refused when no question is waiting, which shows that the tap on Resign
        // did not open one.
        if (!platform::recorders().yesNoDialog->answer(true)) return fail("no resignation question was asked");
        m_host.stepFrames(1);
        if (!waitIdle()) return false;
        settle();
        // Fetched again after all those frames. A visible Rematch button is taken as the sign that
        // the resignation went through.
        hub = runningHub();
        if (!HubView(*hub).rematchButton() || !HubView(*hub).rematchButton()->isVisible())
            return fail("the resignation was not stored");
        collectMessages();
        return toMatchList();
    }

    // Read before Play is tapped, so it tells what the round started with. What really appeared
    // comes from the stop bot's steps below and is kept apart in troubleSeen.
    m_report.trouble = armedTrouble();
    if (!tapNode("playButton")) return false;
    // The pit stop takes some frames to come up; the stop bot is started once it is found, or
    // after 600 frames at the latest.
    for (int i = 0; i < 600 && !StopBot::findPitStop(); ++i) m_host.stepFrames(1);
    StopBotOptions stop;
    std::string stopError;
    if (!StopBot::parseArgs(m_options.stopArgs, stop, stopError)) return fail(stopError);
    // Set after parsing, so the arguments cannot change them: the round belongs to an online
    // match, and the tap on Play has already started the stop.
    stop.online = true;
    stop.startStop = false;
    StopBot bot(m_host, stop);
    if (!bot.run()) return fail("stop bot: " + bot.report().error);
    m_report.totalTime = bot.report().totalTime;
    m_report.troubleSeen = "none";
    // Compares whole step texts, so a step reworded in the stop bot must be changed here too, or
    // troubleSeen stays "none". If several match, the last one counts.
    for (const std::string& step : bot.report().steps) {
        if (step == "brake dust on the wheel") m_report.troubleSeen = "dust";
        if (step == "the car fell off the jack") m_report.troubleSeen = "jack";
        if (step == "wiped the windshield") m_report.troubleSeen = "windshield";
    }

    // The round summary: the submission and the count-up finish before the bot leaves it.
    for (int i = 0; i < 600 && !runningHub(); ++i) m_host.stepFrames(1);
    if (!runningHub() || screenInView() != iphoneMainMenu::kScreenSummary)
        return fail("the round summary did not come up");
    // This path leaves `outcome` at 0, because the summary is gone before its result is read.
    if (m_options.backEarly) {
        // Straight back to the list while the round is still on its way: the list must wait for it.
        if (!tapNode("summaryBack")) return false;
        settle();
        // The summary's Back leads to the match screen, whose own Back button then leads to the
        // list.
        if (!tapNode("back" + std::to_string(iphoneMainMenu::kScreenMatch))) return false;
        settle();
        if (!waitIdle()) return false;
        collectMessages();
        return toMatchList();
    }
    if (!waitIdle()) return false;
    // Steps frames until the count-up has gone past step 8, but for no more than 3600 frames, so a
    // stuck count-up cannot hold the bot.
    for (int i = 0; i < 3600 && HubView(*runningHub()).countUpStep() <= 8; ++i) m_host.stepFrames(1);
    settle();
    // Read while the summary is still in view and after waitIdle(), so that the answer to the
    // submission is already in.
    m_report.outcome = HubView(*runningHub()).roundOutcome();
    if (!tapNode("summaryBack")) return false;
    settle();
    collectMessages();
    return toMatchList();
}

// Success leaves the new match's screen open. A later playTurn() finds its own way back through
// toMatchList().
bool MatchBot::challenge(const std::string& name) {
    m_report = MatchBotReport{};
    m_messagesSeen = platform::recorders().messageBox->shown().size();
    for (int i = 0; i < 600 && !runningHub(); ++i) m_host.stepFrames(1);
    if (!runningHub() || !waitIdle()) return fail("the hub is not running");
    settle();
    if (!tapNode("newGameButton")) return false;
    settle();
    iphoneMainMenu* hub = runningHub();
    // The search option is the second entry, so a shorter list cannot be used.
    if (HubView(*hub).newMatchOptions().size() < 2) return fail("no search option");
    const Vec2 search = centreOf(HubView(*hub).newMatchOptions()[1]);
    tapAt(search.x, search.y);
    settle();
    if (!tapNode("searchBox")) return false;
    // The text goes to whichever box has the focus, so the tap must have focused one before the
    // name is typed.
    EditBox* box = EditBox::focused();
    if (!box) return fail("the search box does not take text");
    box->insertText(name);
    // Lets the scene take in the typed name before Search is tapped.
    m_host.stepFrames(1);
    if (!tapNode("btnSearch")) return false;
    if (!waitIdle()) return false;
    settle();
    // The result screen is the only sign of a hit: an unknown name leaves another screen in view.
    if (screenInView() != iphoneMainMenu::kScreenSearchResult) return fail("'" + name + "' was not found");
    if (!tapNode("searchResultButton")) return false;
    if (!waitIdle()) return false;
    settle();
    // A new match must offer the chooser, so its absence is an error here, while rematch() accepts
    // it.
    if (screenInView() != iphoneMainMenu::kScreenTroubleMaker) return fail("the chooser did not open");
    if (!chooseIfAsked()) return false;
    settle();
    collectMessages();
    if (screenInView() != iphoneMainMenu::kScreenMatch) return fail("the new match did not open");
    m_report.gameId = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    return true;
}

// Looks through the completed matches, works out the row of the first one that fits, opens it and
// taps Rematch. Like challenge(), it ends on the new match's screen.
bool MatchBot::rematch() {
    m_report = MatchBotReport{};
    m_messagesSeen = platform::recorders().messageBox->shown().size();
    if (!toMatchList()) return false;
    iphoneMainMenu* hub = nullptr;
    // 0 means not found, which is free for that use because a match's row is 1 or higher.
    size_t row = 0;
    // The list may be older than the match's end (the opponent made the last move): a second look
    // after pulling it down.
    for (int look = 0; look < 2 && row == 0; ++look) {
        if (look > 0 && !pullListDown()) return false;
        hub = runningHub();
        // The completed matches come after the other two groups in the list, so both sizes are
        // needed to find their rows.
        const size_t mine = HubView(*hub).myTurnMatches().size(), theirs = HubView(*hub).theirTurnMatches().size();
        for (size_t i = 0; i < HubView(*hub).completedMatches().size(); ++i) {
            if (m_options.opponent.empty() || HubView(*hub).completedMatches()[i].oppName == m_options.opponent) {
                // Skips row 0, the your-turn matches with one more row if there are any, and the
                // opponent's-turn matches. With 2 and 3 of them the first completed match is row 1
                // + 2 + 1 + 3 + 0 = 7; with 0 and 3 it is row 4.
                row = 1 + mine + (mine > 0 ? 1 : 0) + theirs + i;
                break;
            }
        }
    }
    // The row is worked out from the match counts, so it is checked against the rows really built
    // before it is used.
    if (row == 0 || row >= HubView(*hub).matchRows().size()) return fail("no completed match to rematch");
    const Vec2 at = centreOf(HubView(*hub).matchRows()[row]);
    tapAt(at.x, at.y);
    settle();
    if (!tapNode("rematchButton")) return false;
    if (!waitIdle()) return false;
    settle();
    if (!chooseIfAsked()) return false;
    settle();
    collectMessages();
    if (screenInView() != iphoneMainMenu::kScreenMatch) return fail("the rematch did not open");
    m_report.gameId = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    return true;
}

// Changes `options` as it reads, so after a false result they may be partly filled and should not
// be used. A repeated option replaces the earlier value.
bool MatchBot::parseArgs(const std::vector<std::string>& args, MatchBotOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, so the loop does not read the value as an
        // option. An option in last place has none and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return (error = a + " needs a value", false);
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--trouble") {
            if (!value(v)) return false;
            options.trouble = troubleCode(v);
            if (options.trouble < -1) return (error = "unknown trouble maker '" + v + "'", false);
        } else if (a == "--opponent") {
            if (!value(options.opponent)) return false;
        } else if (a == "--wait") {
            if (!value(v)) return false;
            // Text that is not a number gives 0, which means a single look at the list.
            options.waitSeconds = std::atof(v.c_str());
        } else if (a == "--resign") {
            options.resign = true;
        } else if (a == "--back-early") {
            options.backEarly = true;
        } else if (a == "--mistakes") {
            if (!value(v)) return false;
            options.stopArgs = {"--online", "--mistakes", v};
            // Parsed into a throwaway object just to report a bad list now, before a match is
            // opened. playTurn() parses the stored arguments again for the real run.
            StopBotOptions probe;
            if (!StopBot::parseArgs(options.stopArgs, probe, error)) return false;
        } else {
            return (error = "unknown option '" + a + "'", false);
        }
    }
    return true;
}

namespace {

// Prints all fields on one line for failed runs too. Trouble fields that were never filled, as
// after a resignation, appear as "none".
void printReport(std::ostream& out, const char* what, bool ok, const MatchBotReport& rep) {
    out << "bot " << what << ": " << (ok ? "done" : "failed") << " game=" << rep.gameId << " round=" << rep.round
        << " trouble=" << (rep.trouble.empty() ? "none" : rep.trouble)
        << " trouble_seen=" << (rep.troubleSeen.empty() ? "none" : rep.troubleSeen)
        << " chose=" << (rep.choseTroubleMaker ? 1 : 0) << " outcome=" << rep.outcome << " total=" << rep.totalTime
        << "\n";
    for (const std::string& m : rep.messages) out << "  message " << m << "\n";
}

// Waits (bounded in real time) for one cloud call's completion.
template <class Start>
bool callAndWait(GameHost& host, Start start, tvo::cloud::CloudResponse& out) {
    // Set by the completion, which runs while the loop below steps frames; `out` is filled just
    // before it. False means that 30 real seconds passed without an answer.
    bool done = false;
    tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
    start([&](const tvo::cloud::CloudResponse& r) {
        out = r;
        done = true;
    });
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done && Clock::now() < deadline) {
        host.stepFrames(1);
        pauseForNetwork(std::chrono::milliseconds(2));
    }
    return done;
}

}  // namespace

void registerMatchBot(ScriptRunner& runner) {
    runner.registerCommand("bot", [](ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
        const std::string kind = args.empty() ? "" : args[0];
        // Handed over before the match options are parsed, since the stop bot has its own.
        // Skipping the first argument is fine here: `kind` can only be "stop" if there is one.
        if (kind == "stop") return runStopBotCommand(r, std::vector<std::string>(args.begin() + 1, args.end()), error);
        std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
        std::string name;
        if (kind == "challenge") {
            if (rest.empty()) return (error = "usage: bot challenge NAME [--trouble KIND]", false);
            // The name comes first and is removed, so that parseArgs() sees options only.
            name = rest[0];
            rest.erase(rest.begin());
        } else if (kind != "match" && kind != "rematch") {
            error =
                "usage: bot stop ... | bot match [--trouble none|dust|jack|windshield] [--opponent NAME] "
                "[--wait SECONDS] [--resign] [--back-early] | bot challenge NAME [--trouble KIND] | bot rematch "
                "--opponent NAME";
            return false;
        }
        MatchBotOptions options;
        if (!MatchBot::parseArgs(rest, options, error)) return false;
        // A new bot for each command, so no report or message index carries over from the one
        // before.
        MatchBot bot(r.host(), options);
        const bool ok = kind == "match" ? bot.playTurn() : kind == "challenge" ? bot.challenge(name) : bot.rematch();
        printReport(r.out(), kind.c_str(), ok, bot.report());
        if (!ok) error = "bot " + kind + ": " + bot.report().error;
        return ok;
    });
    runner.registerCommand("idle", [](ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
        // Default options will do, because waitIdle() does not read them.
        MatchBot bot(r.host(), {});
        if (bot.waitIdle(args.empty() ? 30 : std::atof(args[0].c_str()))) return true;
        error = bot.report().error;
        return false;
    });
    // The signed-in player's match documents, one JSON text a line.
    runner.registerCommand("games", [](ScriptRunner& r, const std::vector<std::string>&, std::string& error) {
        tvo::cloud::CloudResponse response;
        const std::string me = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "none");
        if (!callAndWait(
                r.host(),
                [&](tvo::cloud::Completion done) {
                    tvo::cloud::StorageService::getInstance()->FindAllDocuments(MatchDocument::kDatabase,
                                                                                MatchDocument::collectionOf(me),
                                                                                nullptr, done);
                },
                response))
            return (error = "games: no answer", false);
        // An answer with an error status also counts as success for the command, so a script must
        // read the printed status to tell the two apart.
        r.out() << "games: status=" << response.statusCode << " count=" << response.documents.size() << "\n";
        for (const tvo::cloud::StoredDocument& d : response.documents) r.out() << "game " << d.jsonDoc << "\n";
        return true;
    });
    runner.registerCommand("toplist", [](ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
        if (args.size() != 1) return (error = "usage: toplist NAME", false);
        tvo::cloud::CloudResponse response;
        if (!callAndWait(
                r.host(),
                [&](tvo::cloud::Completion done) {
                    tvo::cloud::ScoreBoardService::getInstance()->GetTopRankings(args[0], nullptr, done);
                },
                response))
            return (error = "toplist: no answer", false);
        // As with "games", the command fails only when no answer comes; the status is printed for
        // the script to judge.
        r.out() << "toplist " << args[0] << ": status=" << response.statusCode << "\n";
        for (const tvo::cloud::RankEntry& e : response.rankings)
            r.out() << "rank " << args[0] << " " << e.userName << " " << e.score << "\n";
        return true;
    });
}

}  // namespace tvo::runtime
