// A stop's proof, replayed by the driver and by the referee, gives the texts the stop wrote.
#include <gtest/gtest.h>

#include <cJSON.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePause.h"
#include "online/PlayedRound.h"
#include "proof/ProofCodec.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/ProofReplay.h"
#include "state/SettingsKeys.h"

using namespace tvo::runtime;

namespace {

// Runs the command through a shell and returns what it wrote to standard output, or an empty
// string when the pipe can't be opened. The exit status that pclose gives is dropped, so callers
// judge a run only by its text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string bin(const char* program) { return std::string(TORVALO_BINARY_DIR) + "/bin/" + program; }

// Holds plain strings only, so it stays valid after the host that played the stop is gone.
// `detail` is filled for online stops alone and stays empty otherwise, which the driver test uses
// to decide whether to look for it.
struct Played {
    std::string proofText, total, looseNuts, detail;
};

// Plays one stop with the bot and keeps the texts the match document would get from it.
Played playStop(const std::vector<std::string>& botArgs) {
    // The host lives only as long as this call. By the time a test starts another program or
    // builds its own GameHost, this one has been destroyed.
    GameHost host;
    StopBotOptions options;
    std::string error;
    EXPECT_TRUE(StopBot::parseArgs(botArgs, options, error)) << error;
    StopBot bot(host, options);
    EXPECT_TRUE(bot.run()) << bot.report().error;
    Played p;
    EXPECT_TRUE(iphoneInGame::hasLastProof());
    p.proofText = tvo::proof::encodeText(iphoneInGame::lastProof());
    char text[64];
    // An online stop is read back from the settings, an offline one from the bot's report. Both
    // totals go through "%f", so they carry six decimals (12.5 becomes 12.500000) and the tests
    // can compare them as text, digit for digit.
    if (options.online) {
        // What the hub writes into the match document after an online round.
        const PlayedRound round = PlayedRound::fromSettings();
        std::snprintf(text, sizeof text, "%f", double(round.totalTime));
        p.looseNuts = std::to_string(round.looseNuts);
        p.detail = round.detail;
    } else {
        std::snprintf(text, sizeof text, "%f", double(bot.report().totalTime));
        p.looseNuts = std::to_string(bot.report().looseNuts);
    }
    p.total = text;
    return p;
}

}  // namespace

TEST(ProofReplay, TheDriverReplaysABotStopToTheSameTexts) {
    // Each entry is one bot command line. The empty one is a plain offline stop; the others add
    // mistakes, an online round, a trouble, or a mix of these, so that each kind of input passes
    // through a proof.
    const std::vector<std::vector<std::string>> stops = {
        {},
        {"--mistakes", "wrong-tool,short-can"},
        {"--online"},
        {"--online", "--trouble", "jack"},
        {"--online", "--trouble", "windshield", "--mistakes", "loose-nut,wrong-tool"},
        {"--online", "--trouble", "dust"},
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "torvalo-proof-test.txt";
    for (const auto& args : stops) {
        std::string name;
        for (const std::string& a : args) name += a + " ";
        SCOPED_TRACE(name);
        const Played played = playStop(args);
        ASSERT_FALSE(played.proofText.empty());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the driver opens it.
        std::ofstream(file) << played.proofText << "\n";
        const std::string out = run(bin("driver") + " --replay " + file.string() + " 2>/dev/null");
        // The searches include the space on both sides of the field, so a value must match whole:
        // " loose_nuts 1 " is not found in " loose_nuts 12 ".
        EXPECT_NE(out.find(" outcome finished "), std::string::npos) << out;
        EXPECT_NE(out.find(" total " + played.total + " "), std::string::npos) << out;
        EXPECT_NE(out.find(" loose_nuts " + played.looseNuts + " "), std::string::npos) << out;
        if (!played.detail.empty()) {
            EXPECT_NE(out.find(" detail " + played.detail + " "), std::string::npos) << out;
        }
    }
    std::filesystem::remove(file);
}

TEST(ProofReplay, TheRefereeAnswersEachLineInOrderAndRefusesBadProofs) {
    const Played played = playStop({"--online", "--trouble", "jack"});
    tvo::proof::Proof edited;
    std::string error;
    ASSERT_TRUE(tvo::proof::decodeText(played.proofText, edited, error)) << error;
    // Only the rule number changes and the proof is encoded again, so the text still decodes. The
    // referee must then refuse it for its rules, not for its encoding as with the "not a proof"
    // line.
    edited.header.rules = 99;
    const std::string otherRules = tvo::proof::encodeText(edited);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "torvalo-referee-test.txt";
    // Four lines go in: good, unreadable, other rules, and the first one again. The two refusals
    // in the middle must each use up one answer and must not stop or alter the one after them.
    std::ofstream(file) << played.proofText << "\nnot a proof\n" << otherRules << "\n" << played.proofText << "\n";
    const std::string out = run(bin("torvalo-referee") + " < " + file.string() + " 2>/dev/null");
    std::filesystem::remove(file);

    std::vector<std::string> lines;
    size_t start = 0;
    // A line is counted only when its newline is found. Output left after the last newline is
    // ignored, so the count of four also checks that each answer was ended properly.
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], lines[3]) << "the same proof answers the same after others";
    cJSON* answer = cJSON_Parse(lines[0].c_str());
    ASSERT_NE(answer, nullptr) << lines[0];
    // A missing or non-string field gives "?", so the expectation fails with a readable value
    // instead of building a string from a null pointer.
    auto text = [&](const char* key) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(answer, key);
        return cJSON_IsString(item) ? std::string(item->valuestring) : std::string("?");
    };
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(answer, "ok")));
    EXPECT_EQ(text("kind"), "round");
    EXPECT_EQ(text("outcome"), "finished");
    EXPECT_EQ(text("total"), played.total);
    EXPECT_EQ(text("detail"), played.detail);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(answer, "trouble_maker")->valueint, 2);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(answer, "loose_nuts")->valueint, std::stoi(played.looseNuts));
    cJSON_Delete(answer);
    EXPECT_EQ(lines[1], "{\"ok\":false,\"error\":\"the proof is not base64 text\"}");
    EXPECT_NE(lines[2].find("rule set 99"), std::string::npos) << lines[2];
}

TEST(ProofReplay, AProofCutShortTimesOutAndInputAfterTheEndIsRefused) {
    const Played played = playStop({});
    tvo::proof::Proof p;
    std::string error;
    ASSERT_TRUE(tvo::proof::decodeText(played.proofText, p, error)) << error;
    GameHost host;
    tvo::proof::Proof cut = p;
    // Integer division keeps the earlier half: 7 events would leave 3. `cut` is a copy, because
    // `p` is needed whole again below.
    cut.events.resize(cut.events.size() / 2);
    // Half the input leaves the stop unfinished: it runs out of time, it never gets the stop's time.
    const ProofReplayResult shortened = replayProof(host, cut);
    EXPECT_TRUE(shortened.ok) << shortened.error;
    EXPECT_EQ(shortened.outcome, "timed_out");
    EXPECT_GT(shortened.totalTime, iphoneInGame::kTimeLimit);

    tvo::proof::Proof longer = p;
    tvo::proof::Event late = longer.events.back();
    // The added event is the proof's own last one moved 100000 frames on, which at 60 frames a
    // second is more than 27 minutes. The stop is long over by then, so the replay has to report
    // input after the end.
    late.frame += 100000;
    late.sameCall = false;
    longer.events.push_back(late);
    const ProofReplayResult extra = replayProof(host, longer);
    EXPECT_FALSE(extra.ok);
    EXPECT_NE(extra.error.find("after the end"), std::string::npos) << extra.error;

    // This is the third replay on the same host. The timed-out one and the refused one before it
    // must leave nothing behind that changes the time of a complete proof.
    const ProofReplayResult whole = replayProof(host, p);
    EXPECT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.total, played.total);
}

TEST(ProofReplay, WatchingTakesNoTouchesAndATapSkipsToTheSameTimes) {
    const Played played = playStop({"--online", "--trouble", "jack", "--mistakes", "wrong-tool"});
    tvo::proof::Proof p;
    std::string error;
    ASSERT_TRUE(tvo::proof::decodeText(played.proofText, p, error)) << error;

    GameHost host;
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    // 77 is a marker that the stop's own total is not expected to equal. If watching stored its
    // result as a played round does, the last check of this test would find that total here
    // instead.
    settings->setFloatForKey(SettingsKeys::kTotalTime, 77.0f);
    tvo::Director::getInstance()->replaceScene(iphoneInGame::replayScene(p, true));
    host.stepFrames(1);
    iphoneInGame* stop = StopBot::findPitStop();
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->isWatching());
    // Eight seconds of frames. The empty outcome matters: it proves the stop was still running, so
    // the "finished" below comes from the tap and not from the replay reaching its end by itself.
    host.stepFrames(8 * 60);  // the car has parked and the replayed stop runs
    ASSERT_TRUE(stop->outcome().empty());
    // A finger on the pause button does not pause a replay: any tap skips to the end.
    const tvo::Vec2 pause = stop->hudLayer->pauseButton->getPosition();
    host.touchDown(5, pause);
    host.stepFrames(1);
    host.touchUp(5, pause);
    host.stepFrames(1);
    EXPECT_FALSE(stop->isPaused());
    EXPECT_EQ(stop->outcome(), "finished");
    const iphoneInGame::RoundTexts texts = stop->roundTexts();
    EXPECT_EQ(texts.total, played.total);
    EXPECT_EQ(texts.looseNuts, played.looseNuts);
    EXPECT_EQ(texts.detail, played.detail);
    // Watching writes no round.
    EXPECT_EQ(settings->getFloatForKey(SettingsKeys::kTotalTime, 0), 77.0f);
}

TEST(ProofReplay, APauseAndItsContinueReplayAtTheirFrames) {
    tvo::proof::Proof recorded;
    std::string total;
    {
        // The inner scope destroys the recording host before the replaying one is built. Only the
        // proof and the total text leave it.
        GameHost host;
        StopBotOptions options;
        StopBot starter(host, options);
        // This bot only brings the stop to its start and plays nothing. That leaves room to pause
        // by hand before a second bot takes over the running stop.
        ASSERT_TRUE(starter.startStopIfNeeded() && starter.waitForStart()) << starter.report().error;
        iphoneInGame* stop = StopBot::findPitStop();
        ASSERT_NE(stop, nullptr);
        host.stepFrames(30);
        const tvo::Vec2 pause = stop->hudLayer->pauseButton->getPosition();
        host.touchDown(3, pause);
        host.stepFrames(1);
        host.touchUp(3, pause);
        host.stepFrames(90);  // paused: the clock stands
        ASSERT_TRUE(stop->isPaused());
        auto* overlay = dynamic_cast<iphonePause*>(stop->pauseLayer);
        ASSERT_NE(overlay, nullptr);
        tvo::MenuItem* resume = overlay->getButton(iphonePause::kTagContinue);
        ASSERT_NE(resume, nullptr);
        // The button's position is relative to its parent, while touches are given in world
        // coordinates, so it is converted before the tap.
        const tvo::Vec2 at = resume->getParent()->convertToWorldSpace(resume->getPosition());
        host.touchDown(4, at);
        host.stepFrames(1);
        host.touchUp(4, at);
        host.stepFrames(1);
        ASSERT_FALSE(stop->isPaused());
        StopBot bot(host, options);  // plays the running stop to its end
        ASSERT_TRUE(bot.run()) << bot.report().error;
        recorded = iphoneInGame::lastProof();
        char text[64];
        std::snprintf(text, sizeof text, "%f", double(bot.report().totalTime));
        total = text;
    }
    // Touches are filtered out, so this list holds only the proof's other events. Exactly one
    // Pause followed by one Continue must remain; a doubled or missing mark would fail here before
    // the replay is tried.
    std::vector<tvo::proof::EventType> marks;
    for (const tvo::proof::Event& e : recorded.events)
        if (!e.isTouch()) marks.push_back(e.type);
    ASSERT_EQ(marks,
              (std::vector<tvo::proof::EventType>{tvo::proof::EventType::Pause, tvo::proof::EventType::Continue}));

    GameHost host;
    const ProofReplayResult r = replayProof(host, recorded);
    ASSERT_TRUE(r.ok) << r.error;
    // The pause lasted about 90 frames, or 1.5 seconds, during which the clock stood. A replay
    // that counted those frames as playing time would end with a different total.
    EXPECT_EQ(r.total, total);
}
