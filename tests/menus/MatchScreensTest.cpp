// The match list, the match screen, the round summary, the chooser and resignation on a real hub,
// fed with the service's answers directly (the service itself is exercised end to end in e2e).

#include <cJSON.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HubFixture.h"
#include "cloud/CloudAPI.h"
#include "cloud/CloudRequestQueue.h"
#include "cloud/CloudResponse.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "online/PendingRound.h"
#include "online/PlayedRound.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "state/BuildSettings.h"
#include "state/GameDetailScores.h"

using namespace tvo;

namespace {

// A match between "ann" (creator) and `opp` with members replaced as in `edits`.
std::string doc(const std::string& id, const std::string& opp,
                std::initializer_list<std::pair<const char*, const char*>> edits, int oppTrouble = 2,
                int oppRound = 3) {
    cJSON* d = MatchDocument::parse(MatchDocument::create(id, "ann", opp, oppTrouble, oppRound));
    for (const auto& [key, value] : edits) MatchDocument::setString(d, key, value);
    std::string text = MatchDocument::print(d);
    cJSON_Delete(d);
    return text;
}

tvo::cloud::CloudResponse answer(long status, const std::vector<std::string>& jsons = {}) {
    tvo::cloud::CloudResponse r;
    r.statusCode = status;
    for (const std::string& j : jsons) r.documents.push_back(tvo::cloud::StoredDocument{j, "id", 1});
    return r;
}

std::string text(const Node* root, int tag) {
    const auto* label = dynamic_cast<const LabelTTF*>(root->getChildByTag(tag));
    return label ? label->getString() : "<none>";
}

}  // namespace

// A service that takes connections and never answers: calls stay pending for as long as a test
// looks, and no answer arrives that the test did not hand over itself.
class SilentService {
public:
    SilentService() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(m_fd, 16) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    ~SilentService() { close(m_fd); }
    const std::string& url() const { return m_url; }

private:
    int m_fd = -1;
    std::string m_url;
};

class MatchScreensTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        ASSERT_FALSE(silent.url().empty());
        tvo::cloud::CloudAPI::setBaseUrl(silent.url());
    }
    void TearDown() override {
        HubFixture::TearDown();
        tvo::cloud::CloudAPI::setBaseUrl(BuildSettings::cloudBaseUrl());
    }
    SilentService silent;

    // The hub is entered signed out, so it asks the service nothing; the answers come from the test.
    iphoneMainMenu* signedInHub(const char* name = "ann") {
        settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
        iphoneMainMenu* menu = enterHub();
        settings()->setStringForKey(SettingsKeys::kUserName, name);
        return menu;
    }
    // One match of each kind: ann to move against bob, cid waiting, dan completed and won by ann.
    std::vector<std::string> threeKinds() {
        return {doc("AAAAAAAAAA", "bob", {}),
                doc("BBBBBBBBBB", "cid",
                    {{"game_next_move", "cid"}, {"user_score_1", "30"}, {"user_loose_nuts_1", "2"}}),
                doc("CCCCCCCCCC", "dan", {{"game_state", "end"}, {"game_winner", "ann"}})};
    }
    Vec2 rowPoint(iphoneMainMenu* menu, size_t g) {
        if (g >= HubView(*menu).matchRows().size()) {
            ADD_FAILURE() << "no row " << g;
            return Vec2();
        }
        return menu->convertToNodeSpace(
            HubView(*menu).matchListContent()->convertToWorldSpace(HubView(*menu).matchRows()[g]->getPosition()));
    }
};

TEST_F(MatchScreensTest, TheListSortsMatchesIntoThreeSectionsAndCountsThem) {
    iphoneMainMenu* menu = signedInHub();
    settings()->setIntegerForKey(SettingsKeys::kMatchesWon, 7);
    menu->onLoadGameRequestCompleted(answer(200, threeKinds()));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatchList);
    ASSERT_EQ(HubView(*menu).myTurnMatches().size(), 1u);
    ASSERT_EQ(HubView(*menu).theirTurnMatches().size(), 1u);
    ASSERT_EQ(HubView(*menu).completedMatches().size(), 1u);
    // Start, your-turn row, its hidden bottom bar, their-turn row, completed row.
    ASSERT_EQ(HubView(*menu).matchRows().size(), 5u);
    EXPECT_FALSE(HubView(*menu).matchRows()[2]->isVisible());
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kMatchesWon, -1), 1);
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kAllMatches, -1), 3);
    // Rows stack downwards in list order, on the column two thirds across.
    for (size_t g = 1; g < HubView(*menu).matchRows().size(); ++g)
        EXPECT_LT(HubView(*menu).matchRows()[g]->getPositionY(), HubView(*menu).matchRows()[g - 1]->getPositionY())
            << g;
    EXPECT_NEAR(HubView(*menu).matchRows()[0]->getPositionX(), HubView(*menu).winSize().width * 2 / 3 + 5, 1e-3);
    EXPECT_NEAR(HubView(*menu).matchRows()[1]->getPositionX(), HubView(*menu).winSize().width * 2 / 3 + 1, 1e-3);
    // The start image touches the top edge of the screen.
    const Vec2 start = rowPoint(menu, 0);
    EXPECT_NEAR(start.y + HubView(*menu).matchRows()[0]->getContentSize().height / 2, HubView(*menu).winSize().height,
                1e-3);
    // Each row carries the other player's name, its state and the player's badge (the initial).
    std::vector<std::string> labels;
    for (Node* child : HubView(*menu).matchListContent()->getChildren())
        if (auto* l = dynamic_cast<LabelTTF*>(child)) labels.push_back(l->getString());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"bob", "Round 1/3", "B", "cid", "Round 1/3", "C", "dan", "You Won", "D"}));
}

TEST_F(MatchScreensTest, AnswersWithoutMatchesOrWithFailuresLeadToTheirScreens) {
    struct Case {
        const char* what;
        tvo::cloud::CloudResponse response;
        int screen;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"no collection yet", answer(404), iphoneMainMenu::kScreenNewMatch, "Create a New Game", "You have No Games"},
        {"an empty answer", answer(200), iphoneMainMenu::kScreenNewMatch, nullptr, nullptr},
        {"no service", answer(0), iphoneMainMenu::kScreenNoConnection,
         "Load Game Failed! Check your Internet connection and try again.", "Network Error"},
        // Documents a service may hand back: none of them is a match the list can show.
        {"only documents that are not matches",
         answer(200,
                {"[1,2]", "not json", R"({"game_id":"X","game_user":"ann","game_opp":5,"game_state":"active"})",
                 R"({"game_id":"X","game_user":"ann","game_opp":"bob","game_state":"paused"})",
                 "{\"game_user\":\"" + std::string(5000, 'a') + "\",\"game_opp\":\"bob\",\"game_state\":\"active\"}"}),
         iphoneMainMenu::kScreenNewMatch, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iphoneMainMenu* menu = signedInHub();
        settings()->setIntegerForKey(SettingsKeys::kMatchesWon, 4);
        tvo::platform::recorders().messageBox->clear();
        menu->onLoadGameRequestCompleted(c.response);
        settle();
        EXPECT_EQ(HubView(*menu).currentScreen(), c.screen);
        // A list answer builds the list with only its start image; a failure builds nothing.
        EXPECT_EQ(HubView(*menu).matchRows().size(), c.response.statusCode == 200 ? 1u : 0u);
        EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kMatchesWon, -1), 4);
        if (c.message) {
            ASSERT_EQ(messages().shown().size(), 1u);
            EXPECT_EQ(messages().shown()[0].message, c.message);
            EXPECT_EQ(messages().shown()[0].title, c.title);
        } else {
            EXPECT_TRUE(messages().shown().empty())
                << messages().shown()[0].title << ": " << messages().shown()[0].message;
        }
        if (c.response.statusCode == 200) {
            EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kAllMatches, -1), 0);
        }
    }
}

TEST_F(MatchScreensTest, TapsOpenTheMatchOfTheirRowDragsDoNotAndAPullDownReloads) {
    iphoneMainMenu* menu = signedInHub();
    menu->onLoadGameRequestCompleted(answer(200, threeKinds()));
    settle();
    // A finger that moves 2 points on the your-turn row opens nothing.
    const Vec2 mine = rowPoint(menu, 1);
    drag(mine, {mine + Vec2(0, 2)});
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatchList);

    // The hidden bar opens nothing; the their-turn row opens its match.
    tap(rowPoint(menu, 2));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatchList);
    tap(rowPoint(menu, 3));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
    EXPECT_EQ(shared()->currentMatch->gameId, "BBBBBBBBBB");
    EXPECT_FALSE(HubView(*menu).playButton()->isVisible());
    EXPECT_TRUE(HubView(*menu).resignButton()->isVisible());
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).matchHeader()), "KVT_0011_Wait-for-Your-Turn@2x.png"));
    // 30 s with 2 loose nuts: 31.000 in round 1 and as the average.
    EXPECT_EQ(text(HubView(*menu).matchContent(), 101), "31.000");
    EXPECT_EQ(text(HubView(*menu).matchContent(), 104), "31.000");
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kCurrGameId, ""), "BBBBBBBBBB");
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kOppName, ""), "cid");

    // Back to the list (loaded, as by loadGames). The 2-point drag above left the content 2 points
    // up; a pull-down that takes it 26 points below where it was built reloads the list.
    menu->setMatchListCurrentForTesting(true);
    menu->actionBackWithoutLoading(nullptr);
    settle();
    ASSERT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatchList);
    const Vec2 from(HubView(*menu).winSize().width * 2 / 3, 150);
    drag(from, {from - Vec2(0, 14), from - Vec2(0, 28)});
    EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr) << "no reload";
    EXPECT_TRUE(HubView(*menu).myTurnMatches().empty());
}

TEST_F(MatchScreensTest, OpeningAMatchFitsItsKind) {
    struct Case {
        const char* what;
        const char* me;
        std::string json;
        int screen;  // after opening
        bool play, resign, rematch;
        const char* header;
        bool ownMarker, oppMarker;
        bool jackArmed;
    };
    const Case cases[] = {
        // The opponent's first turn: the creator's trouble maker is still to be chosen.
        {"opponent's first turn", "bob",
         doc("AAAAAAAAAA", "bob", {{"game_next_move", "bob"}, {"user_score_1", "11"}}, 2, 1),
         iphoneMainMenu::kScreenTroubleMaker, true, true, false, "KVT_0010_Your-Turn@2x.png", false, false, true},
        // The creator chose at creation and skipped: its first turn goes straight to the match.
        {"creator's first turn after skipping", "ann", doc("AAAAAAAAAA", "bob", {}, 0, 2), iphoneMainMenu::kScreenMatch,
         true, true, false, "KVT_0010_Your-Turn@2x.png", false, false, false},
        {"creator's round 3, both trouble makers met", "ann",
         doc("AAAAAAAAAA", "bob",
             {{"game_turn_count", "3"},
              {"game_trouble_maker", "1"},
              {"trouble_maker_round", "2"},
              {"opp_score_1", "12"},
              {"opp_score_2", "12"}},
             2, 2),
         iphoneMainMenu::kScreenMatch, true, true, false, "KVT_0010_Your-Turn@2x.png", true, true, false},
        {"completed and lost", "ann",
         doc("AAAAAAAAAA", "bob", {{"game_state", "end"}, {"game_winner", "bob"}, {"opp_score_1", "12"}}, 2, 1),
         iphoneMainMenu::kScreenMatch, false, false, true, "KVT_0008_You-Lost@2x.png", false, true, false},
        // Resigned before bob ever met his trouble maker: no marker on a round never played.
        {"completed by a resignation", "ann",
         doc("AAAAAAAAAA", "bob", {{"game_state", "end"}, {"game_winner", "bob"}, {"game_next_move", "over"}}, 2, 1),
         iphoneMainMenu::kScreenMatch, false, false, true, "KVT_0008_You-Lost@2x.png", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iphoneMainMenu* menu = signedInHub(c.me);
        shared()->bJackDropActive = false;
        menu->onLoadGameRequestCompleted(answer(200, {c.json}));
        settle();
        tap(rowPoint(menu, 1));
        settle();
        if (c.screen == iphoneMainMenu::kScreenTroubleMaker) {
            // The chooser waits for the stored match.
            EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
            EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
            menu->onChooserLookUp(answer(200, {c.json}));
            settle();
        }
        EXPECT_EQ(HubView(*menu).currentScreen(), c.screen);
        EXPECT_EQ(HubView(*menu).playButton()->isVisible(), c.play);
        EXPECT_EQ(HubView(*menu).resignButton()->isVisible(), c.resign);
        EXPECT_EQ(HubView(*menu).rematchButton()->isVisible(), c.rematch);
        EXPECT_TRUE(endsWith(texturePath(HubView(*menu).matchHeader()), c.header))
            << texturePath(HubView(*menu).matchHeader());
        EXPECT_EQ(HubView(*menu).ownTroubleMarker()->isVisible(), c.ownMarker);
        EXPECT_EQ(HubView(*menu).oppTroubleMarker()->isVisible(), c.oppMarker);
        EXPECT_EQ(shared()->bJackDropActive, c.jackArmed);
        EXPECT_EQ(shared()->matchDetailScores.size(), 3u);
    }
}

TEST_F(MatchScreensTest, TheChooserShowsOnlyTheLastPickAndSendsItForTheOpponentsTurn) {
    iphoneMainMenu* menu = signedInHub("bob");
    menu->onLoadGameRequestCompleted(
        answer(200, {doc("AAAAAAAAAA", "bob", {{"game_next_move", "bob"}, {"user_score_1", "11"}})}));
    settle();
    tap(rowPoint(menu, 1));
    settle();
    menu->onChooserLookUp(answer(200, {doc("AAAAAAAAAA", "bob", {{"game_next_move", "bob"}, {"user_score_1", "11"}})}));
    settle();
    ASSERT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
    auto picked = [&](int code) {
        for (Node* child : HubView(*menu).troubleMakerItem(code - 1)->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && s->isVisible() && endsWith(texturePath(s), "Selected.png"))
                return true;
        return false;
    };
    tap(screenPoint(HubView(*menu).troubleMakerItem(0)));  // brake dust
    tap(screenPoint(HubView(*menu).troubleMakerItem(1)));  // then the jack drop
    EXPECT_EQ(HubView(*menu).chosenTroubleMaker(), 2);
    EXPECT_FALSE(picked(1));
    EXPECT_TRUE(picked(2));
    EXPECT_FALSE(picked(3));
    bool continueShown = false;
    for (Node* child : HubView(*menu).troubleMakerButton()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child)) continueShown |= endsWith(texturePath(s), "_0003_Continue@3x.png");
    EXPECT_TRUE(continueShown);

    // Continue: the match screen shows and the choice goes out with the loading overlay up.
    tap(screenPoint(HubView(*menu).troubleMakerButton()));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
    EXPECT_TRUE(HubView(*menu).troubleMakerDecided());
    EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    // A failed look-up: the message, and the choice can be made again.
    menu->onTroubleMakerRequested(answer(0));
    EXPECT_EQ(messages().shown().back().message, "Check Your Internet Connection and try again.");
    EXPECT_EQ(messages().shown().back().title, "Network Error.");
    EXPECT_FALSE(HubView(*menu).troubleMakerDecided());
    EXPECT_EQ(HubView(*menu).chosenTroubleMaker(), 0);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
}

TEST_F(MatchScreensTest, TheRoundSummaryCountsUpInTwoSecondsAndShowsTheMatchAsWritten) {
    settings()->setStringForKey(SettingsKeys::kUserName, "ann");
    settings()->setStringForKey(SettingsKeys::kCurrGameId, "AAAAAAAAAA");
    settings()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, true);
    settings()->setFloatForKey(SettingsKeys::kTotalTime, 12.3f);
    settings()->setIntegerForKey(SettingsKeys::kLooseNugNuts, 2);
    settings()->setFloatForKey(SettingsKeys::kOppTotalTime, 0.0f);
    iphoneMainMenu* menu = enterHub();
    ASSERT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenSummary);
    EXPECT_EQ(HubView(*menu).summaryTitle()->getString(), "Round 1");
    // Values not counted yet show a dash, never an early total.
    host->stepFrames(1);
    EXPECT_EQ(HubView(*menu).summaryValue(3)->getString(), "-");
    host->advance(2.1);
    EXPECT_EQ(HubView(*menu).summaryValue(0)->getString(), "12.300");
    EXPECT_EQ(HubView(*menu).summaryValue(1)->getString(), "2");
    EXPECT_EQ(HubView(*menu).summaryValue(2)->getString(), "1.000");
    EXPECT_EQ(HubView(*menu).summaryValue(3)->getString(), "13.300");
    EXPECT_EQ(HubView(*menu).summaryValue(7)->getString(), "-") << "bob has not played round 1";
    EXPECT_GT(HubView(*menu).countUpStep(), 8);
    // The round is the match screen's round 1 and its average.
    EXPECT_EQ(text(HubView(*menu).matchContent(), 101), "13.300");
    EXPECT_EQ(text(HubView(*menu).matchContent(), 104), "13.300");
    EXPECT_EQ(settings()->getIntegerForKey("user_loose_nuts_1", -1), 2);

    // Leaving it after a turn passed: the waiting header, from the match as written. The round goes
    // to ann's match against bob, in which she moved first.
    const std::string before = doc("AAAAAAAAAA", "bob", {});
    menu->onSubmitScoreRequested(answer(200, {before}));
    EXPECT_EQ(HubView(*menu).roundOutcome(), 0) << "nothing is decided before the writes are answered";
    cJSON* d = MatchDocument::parse(before);
    MatchWrite write;
    ASSERT_TRUE(MatchTurn::submitRound(d, "ann", PlayedRound::fromSettings(), write));
    cJSON_Delete(d);
    menu->onRoundWritten(write, 200, answer(200));
    ASSERT_EQ(HubView(*menu).roundOutcome(), 4);
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kPendingRound, "?"), "");
    menu->actionBackToMatch(nullptr);
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).matchHeader()), "KVT_0011_Wait-for-Your-Turn@2x.png"));
    EXPECT_FALSE(HubView(*menu).playButton()->isVisible());
    EXPECT_TRUE(HubView(*menu).resignButton()->isVisible());
    EXPECT_EQ(HubView(*menu).roundOutcome(), 0);
}

TEST_F(MatchScreensTest, ResigningAsksFirstAndAFailedLookUpGivesTheButtonsBack) {
    iphoneMainMenu* menu = signedInHub();
    menu->onLoadGameRequestCompleted(answer(200, threeKinds()));
    settle();
    tap(rowPoint(menu, 3));  // waiting for cid: no Play
    settle();
    tap(screenPoint(HubView(*menu).resignButton()));
    EXPECT_EQ(bridgeCalls("showYesNoDialog Are you sure want to Resign?|Resign|1"), 1u);
    EXPECT_FALSE(menu->isTouchEnabled());
    ASSERT_TRUE(tvo::platform::recorders().yesNoDialog->answer(false));
    host->stepFrames(1);
    EXPECT_TRUE(menu->isTouchEnabled());

    menu->actionResignYes(nullptr);
    EXPECT_FALSE(HubView(*menu).resignButton()->isVisible());
    menu->onResignRequested(answer(0));
    EXPECT_EQ(messages().shown().back().message, "Check Your Internet Connection and try again.");
    EXPECT_EQ(messages().shown().back().title, "Network Error.");
    EXPECT_TRUE(HubView(*menu).resignButton()->isVisible());
    EXPECT_FALSE(HubView(*menu).playButton()->isVisible()) << "a match waiting for the other player stays unplayable";
}

TEST_F(MatchScreensTest, ANotificationOpensOnlyAMatchThatIsThisPlayersTurnOrOver) {
    for (const char* id : {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC"}) {
        SCOPED_TRACE(id);
        iphoneMainMenu* menu = signedInHub();
        settings()->setBoolForKey(SettingsKeys::kFromPushNotification, true);
        settings()->setStringForKey(SettingsKeys::kPushGameId, id);
        menu->onLoadGameRequestCompleted(answer(200, threeKinds()));
        settle();
        EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kFromPushNotification, true));
        const bool opens = std::string(id) != "BBBBBBBBBB";
        EXPECT_EQ(HubView(*menu).currentScreen(),
                  opens ? iphoneMainMenu::kScreenMatch : iphoneMainMenu::kScreenMatchList);
        if (opens) {
            EXPECT_EQ(shared()->currentMatch->gameId, id);
        }
    }
}

// A round just played by ann in her match against bob, as the hub holds it after the pit stop.
class RoundSubmissionTest : public MatchScreensTest {
protected:
    iphoneMainMenu* afterRound() {
        settings()->setStringForKey(SettingsKeys::kUserName, "ann");
        settings()->setStringForKey(SettingsKeys::kCurrGameId, "AAAAAAAAAA");
        settings()->setStringForKey(SettingsKeys::kOppName, "bob");
        settings()->setFloatForKey(SettingsKeys::kTotalTime, 21.5f);
        settings()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, true);
        return enterHub();
    }
    static size_t queued() { return tvo::cloud::CloudRequestQueue::getInstance()->pendingCount(); }
    static bool pending() { return PendingRound::load().has_value(); }
    MatchWrite written(const std::string& json) {
        cJSON* d = MatchDocument::parse(json);
        MatchWrite write;
        EXPECT_TRUE(MatchTurn::submitRound(d, "ann", PendingRound::load()->round, write));
        cJSON_Delete(d);
        return write;
    }
};

TEST_F(RoundSubmissionTest, ARoundIsKeptUntilTheServiceHoldsItOrSaidNotToCount) {
    struct Case {
        const char* what;
        long lookUp;           // the look-up's status
        const char* nextMove;  // in the stored match
        long writes;           // the second write's status (0: none sent)
        bool keptAfter;
        const char* title;  // of the message, nullptr for none
    };
    const Case cases[] = {
        {"no answer to the look-up", 0, "ann", 0, true, "Network Error"},
        {"the match is gone", 404, "ann", 0, false, "Round Not Counted"},
        {"played on another device first", 200, "bob", 0, false, "Round Not Counted"},
        {"played on another device at the same time", 200, "ann", 409, false, "Round Not Counted"},
        {"a write that got no answer", 200, "ann", 503, true, "Network Error"},
        {"stored", 200, "ann", 200, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iphoneMainMenu* menu = afterRound();
        ASSERT_TRUE(pending());
        tvo::platform::recorders().messageBox->clear();
        const std::string stored = doc("AAAAAAAAAA", "bob", {{"game_next_move", c.nextMove}});
        const size_t before = queued();
        menu->onSubmitScoreRequested(answer(c.lookUp, {stored}));
        if (c.writes != 0) {
            EXPECT_EQ(queued(), before + 2) << "both writes, nothing else yet";
            menu->onRoundWritten(written(stored), 200, answer(c.writes));
            // The other player is notified only of a round the service holds.
            EXPECT_EQ(queued(), before + 2 + (c.writes == 200 ? 1 : 0));
        }
        EXPECT_EQ(pending(), c.keptAfter);
        if (c.title) {
            ASSERT_FALSE(messages().shown().empty());
            EXPECT_EQ(messages().shown().back().title, c.title);
        } else {
            EXPECT_TRUE(messages().shown().empty());
        }
        EXPECT_EQ(HubView(*menu).roundOutcome(), c.writes == 200 ? 4 : 0);
    }
}

TEST_F(RoundSubmissionTest, TheListWaitsForTheRoundAndAKeptRoundCannotBePlayedAgain) {
    iphoneMainMenu* menu = afterRound();
    menu->actionBackToMatch(nullptr);
    settle();
    // Back to the list while the look-up is out: no list request before the round's writes.
    const size_t before = queued();
    menu->actionBackWithoutLoading(nullptr);
    EXPECT_EQ(queued(), before) << "the list load went out before the submission";
    EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    // The look-up fails: the round is kept and the list loads (it goes out now).
    menu->onSubmitScoreRequested(answer(0));
    EXPECT_GT(queued(), before);
    EXPECT_TRUE(pending());
    // The list still shows the match as ann's turn (the service has not got the round): it opens
    // without Play.
    menu->onLoadGameRequestCompleted(answer(200, {doc("AAAAAAAAAA", "bob", {})}));
    settle();
    tap(rowPoint(menu, 1));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
    EXPECT_FALSE(HubView(*menu).playButton()->isVisible()) << "the kept round could be played again";
    EXPECT_EQ(messages().shown().back().title, "Please Wait");
}

TEST_F(MatchScreensTest, ARefusedResignationChangesNothingAndNoThenYesKeepsTheRoundSettings) {
    iphoneMainMenu* menu = signedInHub();
    settings()->setIntegerForKey(SettingsKeys::kWinStreak, 3);
    const std::string active = doc("AAAAAAAAAA", "bob", {{"user_score_1", "20"}, {"game_next_move", "bob"}});
    menu->onLoadGameRequestCompleted(answer(200, {active}));
    settle();
    tap(rowPoint(menu, 1));
    settle();
    ASSERT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
    settings()->setFloatForKey("user_score_1", 20.0f);
    // Resign, then No: the round settings stay.
    tap(screenPoint(HubView(*menu).resignButton()));
    ASSERT_TRUE(tvo::platform::recorders().yesNoDialog->answer(false));
    host->stepFrames(1);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_1", 0), 20.0f);

    // Yes, and the service refuses the second copy's write.
    menu->actionResignYes(nullptr);
    menu->onResignRequested(answer(200, {active}));
    cJSON* d = MatchDocument::parse(active);
    MatchWrite write;
    ASSERT_TRUE(MatchTurn::resign(d, "ann", write));
    cJSON_Delete(d);
    const size_t before = tvo::cloud::CloudRequestQueue::getInstance()->pendingCount();
    menu->onResignWritten(write, 200, answer(409));
    EXPECT_EQ(messages().shown().back().title, "Resign");
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kWinStreak, -1), 3);
    EXPECT_FALSE(HubView(*menu).rematchButton()->isVisible());
    EXPECT_TRUE(HubView(*menu).resignButton()->isVisible());
    // No "... resigned" notification; only the look-up of the match as stored.
    EXPECT_EQ(tvo::cloud::CloudRequestQueue::getInstance()->pendingCount(), before + 1);
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_1", 0), 20.0f);

    // Stored: the match shows as lost with Rematch, the streak ends and the list is reloaded on Back.
    menu->onResignWritten(write, 200, answer(200));
    EXPECT_TRUE(HubView(*menu).rematchButton()->isVisible());
    EXPECT_FALSE(HubView(*menu).resignButton()->isVisible());
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).matchHeader()), "KVT_0008_You-Lost@2x.png"));
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kWinStreak, -1), 0);
}

TEST_F(MatchScreensTest, EachCompletedMatchCountsOnceOnEachDevice) {
    // bob created the match and won it when ann resigned; ann's device counted it at once. bob's
    // device learns it from its list, twice.
    const std::string won = doc("AAAAAAAAAA", "bob", {{"game_state", "end"}, {"game_winner", "ann"}});
    iphoneMainMenu* menu = signedInHub("ann");
    settings()->setIntegerForKey(SettingsKeys::kWinStreak, 1);
    for (int load = 0; load < 2; ++load) {
        menu->onLoadGameRequestCompleted(answer(200, {won}));
        EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kWinStreak, -1), 2) << "load " << load;
    }
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kMatchesWon, -1), 1);
    // A lost match ends the streak, once.
    menu->onLoadGameRequestCompleted(
        answer(200, {won, doc("BBBBBBBBBB", "cid", {{"game_state", "end"}, {"game_winner", "cid"}})}));
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kWinStreak, -1), 0);
    settings()->setIntegerForKey(SettingsKeys::kWinStreak, 5);
    menu->onLoadGameRequestCompleted(
        answer(200, {won, doc("BBBBBBBBBB", "cid", {{"game_state", "end"}, {"game_winner", "cid"}})}));
    EXPECT_EQ(settings()->getIntegerForKey(SettingsKeys::kWinStreak, -1), 5);
}

TEST_F(MatchScreensTest, ANotificationWaitingForAListIsLeftToTheHubOnScreen) {
    iphoneMainMenu* first = signedInHub();
    tvo::RefPtr<iphoneMainMenu> old(first);
    iphoneMainMenu* menu = signedInHub();
    ASSERT_NE(menu, first);
    settings()->setBoolForKey(SettingsKeys::kFromPushNotification, true);
    settings()->setStringForKey(SettingsKeys::kPushGameId, "AAAAAAAAAA");
    old->onLoadGameRequestCompleted(answer(200, threeKinds()));
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kFromPushNotification, false)) << "used by the old hub";
    menu->onLoadGameRequestCompleted(answer(200, threeKinds()));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenMatch);
}

TEST_F(MatchScreensTest, LongTimesReadAsTheClockShowsThemAndTheMarkerStaysClearOfThem) {
    iphoneMainMenu* menu = signedInHub();
    // ann met bob's jack drop in round 1, which took her over two minutes.
    const std::string json = doc("AAAAAAAAAA", "bob",
                                 {{"game_state", "end"},
                                  {"game_winner", "bob"},
                                  {"game_trouble_maker", "2"},
                                  {"trouble_maker_round", "1"},
                                  {"user_score_1", "123.456"},
                                  {"opp_score_1", "75.5"},
                                  {"detail_opp_score1", "1;2;3;4;5;6"}});
    menu->onLoadGameRequestCompleted(answer(200, {json}));
    settle();
    tap(rowPoint(menu, 1));
    settle();
    EXPECT_EQ(text(HubView(*menu).matchContent(), 101), "2:03.456");
    const Node* time = HubView(*menu).matchContent()->getChildByTag(101);
    const Sprite* marker = HubView(*menu).ownTroubleMarker();
    ASSERT_TRUE(marker->isVisible());
    EXPECT_LE(marker->getPositionX() + marker->getContentSize().width / 2,
              time->getPositionX() - time->getContentSize().width / 2)
        << "the marker covers the time";
    // The round summary prints the clock's minutes too.
    menu->actionShowRoundSummary(0);
    EXPECT_EQ(HubView(*menu).summaryValue(0)->getString(), "2:03.456");
    EXPECT_EQ(HubView(*menu).summaryValue(4)->getString(), "1:15.500");
}
