// Finding an opponent and creating a match, against answers a test chooses: the random pick, the
// name search with its popup and result screen, rematch and challenge answers, a Facebook friend,
// and createGame's two inserts with the rollback of the opponent's copy.

#include <cJSON.h>

#include <set>

#include "AccountsFixture.h"
#include "ScriptedService.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "social/FBCallbacks.h"
#include "state/TroubleMakerCode.h"

namespace {

// This value is repeated as literal text further down, in games_Me and in the "Me" entry of
// OnlyUnusableNames, so changing it here means changing it there too.
const std::string kMe = "Me";
const std::string kRival = "Rival";

// Names are pasted in without JSON escaping, so pass none with a quote or backslash. {"Me",
// "Rival"} gives {"users":[{"name":"Me"},{"name":"Rival"}]}, and an empty list gives an empty
// array.
std::string usersAnswer(const std::vector<std::string>& names) {
    std::string body = "{\"users\":[";
    for (size_t i = 0; i < names.size(); ++i) body += (i ? ",{\"name\":\"" : "{\"name\":\"") + names[i] + "\"}";
    return body + "]}";
}

// Gives "<missing>" for text that does not parse, for an absent key and for a value that is not a
// string. Comparing with "2" therefore also proves that the document stores the number as a
// string. The value is copied out before the tree that owns it is deleted.
std::string member(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "<missing>";
    cJSON_Delete(root);
    return out;
}

}  // namespace

// Each test starts signed in as kMe, on the new-match screen, with a service that knows no matches
// of that player. A test then adds its own answers, drives the hub by taps or direct calls, lets
// the cloud calls finish with waitForCloud() and checks both what the hub shows and what the
// service recorded.
class MatchCreationTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        ASSERT_TRUE(service.ok());
        useService(service.url());
        settings()->setStringForKey(SettingsKeys::kUserName, kMe);
        settings()->setBoolForKey(SettingsKeys::kSavUserLogin, true);
        // The service uses the first rule that fits, and this one never runs out, so a later GET
        // rule of a test for the same collection would not be reached.
        service.answer("GET", "/v1/db/VUZORU/games_" + kMe, 404, "{\"error\":\"none\"}");
        enterHub();
        // Drops whatever entering the hub put in the message box, so that a message a test finds
        // was caused by the steps after this one.
        tvo::platform::recorders().messageBox->clear();
        hub()->actionNewGame(nullptr);
        settle();
    }
    // Counts the POSTs to every collection, so a finished creation gives 2: one for the creator's
    // copy and one for the opponent's.
    size_t inserts() const { return service.requestsTo("POST", "/v1/db/VUZORU/").size(); }
    // The chooser is up for this opponent and nothing is stored yet. Call it before the chooser is
    // closed, because closing it is what sends the inserts.
    void expectChooserFor(const std::string& opponent) {
        EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
        EXPECT_EQ(HubView(*hub()).pendingOpponent(), opponent);
        EXPECT_FALSE(HubView(*hub()).chooserForOpponentTurn());
        EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
        EXPECT_EQ(inserts(), 0u);
    }
    // An empty name leaves the box as the popup opened it. A failed ASSERT here only leaves this
    // helper, and the calling test goes on.
    void openSearch(const std::string& name) {
        tap("newMatchOption1");
        ASSERT_NE(hub()->getChildByTag(iphoneMainMenu::kSearchPopupTag), nullptr);
        if (!name.empty()) type("searchBox", name);
    }
    bool searchPopupUp() { return hub()->getChildByTag(iphoneMainMenu::kSearchPopupTag) != nullptr; }

    ScriptedService service;
};

// ---------------------------------------------------------------------------------------------
// Random opponent

struct RandomCase {
    // Becomes the end of the test's name, so it must be unique in its suite and made of letters
    // and digits only.
    const char* label;
    int status;
    std::string body;
    std::string message;   // "" when the chooser opens
    std::string opponent;  // whom the chooser is for
};

class RandomOpponentTest : public MatchCreationTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RandomOpponentTest, PicksSomebodyElseOrSaysWhy) {
    const RandomCase& c = GetParam();
    service.answer("GET", "/v1/users", c.status, c.body);
    tap("newMatchOption0");
    waitForCloud();
    settle();
    // One lookup in every case: neither a 500 nor an answer without a usable name is tried again.
    ASSERT_EQ(service.requestsTo("GET", "/v1/users").size(), 1u);
    EXPECT_EQ(lastMessage(), c.message);
    if (c.message.empty()) {
        expectChooserFor(c.opponent);
    } else {
        EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenNewMatch);
        EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
        EXPECT_TRUE(HubView(*hub()).pendingOpponent().empty());
    }
}

// The unusable names are the player's own, an empty one, a number, one of 300 characters and one
// with a line break. A list of only these must read the same as an empty list. So must a 200 whose
// body is not JSON; only the failed status is reported as a network error.
INSTANTIATE_TEST_SUITE_P(
    Answers, RandomOpponentTest,
    ::testing::Values(RandomCase{"TheOnlyOtherPlayer", 200, usersAnswer({kMe, kRival}), "", kRival},
                      RandomCase{"OnlyMe", 200, usersAnswer({kMe}), "Random Opponent: No other players yet", ""},
                      RandomCase{"Nobody", 200, "{\"users\":[]}", "Random Opponent: No other players yet", ""},
                      RandomCase{"OnlyUnusableNames", 200,
                                 "{\"users\":[{\"name\":\"Me\"},{\"name\":\"\"},{\"name\":7},{\"name\":\"" +
                                     std::string(300, 'x') + "\"},{\"name\":\"a\\nb\"}]}",
                                 "Random Opponent: No other players yet", ""},
                      RandomCase{"ServiceFails", 500, "{\"error\":\"boom\"}", "Network Error: Connection Failed", ""},
                      RandomCase{"NotJson", 200, "nonsense", "Random Opponent: No other players yet", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchCreationTest, TheRandomPickNeverChoosesTheSignedInPlayer) {
    std::set<std::string> picked;
    // The player is listed twice among five entries. If nothing filtered the name out, an even
    // pick would miss it 30 times in a row with a chance of 0.6^30, about 2 in 10 million, so a
    // missing filter shows up practically every run.
    service.answer("GET", "/v1/users", 200, usersAnswer({kMe, "A", kMe, "B", "C"}));
    for (int i = 0; i < 30; ++i) {
        hub()->getAllUsers();
        waitForCloud();
        picked.insert(HubView(*hub()).pendingOpponent());
    }
    EXPECT_EQ(picked.count(kMe), 0u);
    // With an even pick of three names, 30 equal ones have a chance of 3 * (1/3)^30, so this check
    // does not fail by bad luck in practice.
    EXPECT_GE(picked.size(), 2u);  // 30 picks of three names are not all alike
}

// ---------------------------------------------------------------------------------------------
// createGame: the chooser first, then both inserts in order

struct InsertCase {
    const char* label;
    // The statuses answer the insert into the creator's collection and the one into the
    // opponent's, in the order the requests are sent.
    int ownStatus, oppStatus;
    std::string oppBody;
    bool created;
    // True only where the creator's insert failed while the opponent's succeeded and its answer
    // named a document id to delete.
    bool oppCopyDeleted;
};

class InsertOutcomeTest : public MatchCreationTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertOutcomeTest, OpensTheMatchOrCleansUp) {
    const InsertCase& c = GetParam();
    service.answer("POST", "/v1/db/VUZORU/games_" + kMe, c.ownStatus, "{\"collection\":\"games_Me\",\"id\":\"41\"}");
    service.answer("POST", "/v1/db/VUZORU/games_" + kRival, c.oppStatus, c.oppBody);
    service.answer("DELETE", "/v1/db/VUZORU/games_" + kRival + "/docs/", 200, "{}");
    // Leaves scores and a time from an earlier match behind. Creation has to reset them, and the
    // values 33 and 12 cannot be mistaken for the 0 checked at the end.
    for (int n = 1; n <= 4; ++n)
        settings()->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kUserScoreFmt, n).c_str(), 33.0f);
    settings()->setFloatForKey(SettingsKeys::kOppTotalTime, 12.0f);
    // Armed by opening another match before: it must not reach the new match's first round.
    ZUV_SharedClass::sharedInstance()->bJackDropActive = true;
    // Marks the match list as up to date, so the check after a successful creation can see the
    // mark being taken away.
    hub()->setMatchListCurrentForTesting(true);

    // createGame only opens the chooser. The inserts go out once the chooser is closed with a
    // choice, which is why expectChooserFor can still find none in between.
    hub()->createGame(kRival);
    expectChooserFor(kRival);
    closeCreationChooser(hub(), kTroubleMakerJackDrop);
    waitForCloud();
    settle();

    // The same document went to the creator's collection, then to the opponent's.
    const auto sent = service.requestsTo("POST", "/v1/db/VUZORU/");
    // Both inserts are sent even when the first is answered with 500 or 503. That is how an
    // opponent's copy can exist without the creator's. The ASSERT also guards the two indexed
    // reads below.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/v1/db/VUZORU/games_" + kMe);
    EXPECT_EQ(sent[1].target, "/v1/db/VUZORU/games_" + kRival);
    // The opponent's copy is not mirrored: there too game_user is the creator and game_opp the
    // opponent.
    EXPECT_EQ(sent[0].body, sent[1].body);
    const std::string& doc = sent[0].body;
    EXPECT_EQ(member(doc, "game_user"), kMe);
    EXPECT_EQ(member(doc, "game_opp"), kRival);
    EXPECT_EQ(member(doc, "game_next_move"), kMe);
    EXPECT_EQ(member(doc, "game_opp_trouble_maker"), "2");
    // The round is not fixed from run to run, so any of the three is accepted.
    const std::string round = member(doc, "trouble_maker_opp_round");
    EXPECT_TRUE(round == "1" || round == "2" || round == "3") << round;
    // Checked for the failing cases too: the current game id is that of the document sent, whether
    // or not the match opened.
    EXPECT_EQ(member(doc, "game_id"), setting(SettingsKeys::kCurrGameId));
    EXPECT_EQ(setting(SettingsKeys::kOppName), kRival);
    EXPECT_EQ(eventCount("Trouble jack drop used"), 1u);

    const auto deletes = service.requestsTo("DELETE", "/v1/db/VUZORU/");
    if (c.oppCopyDeleted) {
        ASSERT_EQ(deletes.size(), 1u);
        // The 77 is the id in kOppStored, so the delete must use the id from the answer to the
        // opponent's insert, not the 41 from the creator's or the game_id.
        EXPECT_EQ(deletes[0].target, "/v1/db/VUZORU/games_" + kRival + "/docs/77");
    } else {
        EXPECT_TRUE(deletes.empty());
    }
    if (c.created) {
        EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenMatch);
        EXPECT_EQ(lastMessage(), "New Match: Best Average Time after 3 rounds wins!");
        ASSERT_NE(HubView(*hub()).matchHeader(), nullptr);
        EXPECT_NE(HubView(*hub()).matchHeader()->getTexture()->getPath().find("KVT_0010_Your-Turn@2x.png"),
                  std::string::npos);
        EXPECT_FALSE(HubView(*hub()).matchListCurrent()) << "Back would show the list without the new match";
    } else {
        // The chooser closes; the player is back on the new-match screen.
        EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenNewMatch);
        EXPECT_TRUE(HubView(*hub()).troubleMakerButton()->isEnabled());
        EXPECT_EQ(lastMessage(), "Network Error: Game creation Failed! Try Again.");
    }
    EXPECT_FALSE(ZUV_SharedClass::sharedInstance()->bJackDropActive);
    // Either way the round state is that of a new match and the chooser's choice is spent.
    EXPECT_EQ(settings()->getFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kUserScoreFmt, 4).c_str(), -1), 0.0f);
    // The default of -1 tells a value reset to 0 from a key that is not set at all.
    EXPECT_EQ(settings()->getFloatForKey(SettingsKeys::kOppTotalTime, -1), 0.0f);
    EXPECT_EQ(setting(SettingsKeys::kGameTurnCount), "1");
    EXPECT_FALSE(HubView(*hub()).troubleMakerDecided());
    EXPECT_EQ(HubView(*hub()).chosenTroubleMaker(), 0);
    EXPECT_EQ(ZUV_SharedClass::sharedInstance()->matchDetailScores.size(), 3u);
    EXPECT_EQ(hub()->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
}

const std::string kOppStored = "{\"collection\":\"games_Rival\",\"id\":\"77\",\"revision\":1}";

// Only two successful inserts open the match. With 500 and 200 the opponent's copy is deleted by
// its id, 77. In the last case the answer carries no id, so there is no document to name and no
// DELETE is expected.
INSTANTIATE_TEST_SUITE_P(Outcomes, InsertOutcomeTest,
                         ::testing::Values(InsertCase{"BothStored", 200, 200, kOppStored, true, false},
                                           InsertCase{"OnlyTheOpponentsStored", 500, 200, kOppStored, false, true},
                                           InsertCase{"OnlyTheCreatorsStored", 200, 500, "{\"error\":\"boom\"}", false,
                                                      false},
                                           InsertCase{"NeitherStored", 503, 503, "{\"error\":\"boom\"}", false, false},
                                           InsertCase{"OpponentsStoredWithoutAnId", 500, 200,
                                                      "{\"collection\":\"games_Rival\"}", false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchCreationTest, SkippingTheChooserSetsNoTroubleMaker) {
    // The prefix stops before the collection name, so this one rule answers both inserts.
    service.answer("POST", "/v1/db/VUZORU/", 200, kOppStored);
    hub()->createGame(kRival);
    closeCreationChooser(hub(), kTroubleMakerNone);
    waitForCloud();
    const auto sent = service.requestsTo("POST", "/v1/db/VUZORU/");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(member(sent[0].body, "game_opp_trouble_maker"), "0");
    for (const char* event : {"Trouble jack drop used", "Trouble brake dust used", "Trouble tear off used"})
        EXPECT_EQ(eventCount(event), 0u) << event;
}

TEST_F(MatchCreationTest, NobodyChallengesThemselves) {
    // Refused at once: the message is there without any wait for the cloud, and no opponent stays
    // pending that a later step could pick up.
    hub()->createGame(kMe);
    EXPECT_EQ(lastMessage(), "New Match: Choose another player to challenge.");
    EXPECT_NE(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker);
    EXPECT_TRUE(HubView(*hub()).pendingOpponent().empty());
}

TEST_F(MatchCreationTest, SignedOutCreationLeadsToTheSettingsScreen) {
    // SetUp signed the player in before entering the hub. Changing the name now checks that
    // creation goes by the setting as it stands when createGame is called.
    settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    hub()->createGame(kRival);
    settle();
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    EXPECT_EQ(inserts(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Search by name

TEST_F(MatchCreationTest, AFoundNameLeadsToItsResultScreenAndThenToTheChooser) {
    // The space has to arrive as %20. With any other spelling this rule would not match, and the
    // service's default 404 would end the test in "not found" instead of the result screen.
    service.answer("GET", "/v1/users/Rival%20Two", 200, usersAnswer({"Rival Two"}));
    openSearch("Rival Two");
    EXPECT_FALSE(HubView(*hub()).newGameButton()->isEnabled());
    tap("btnSearch");
    // The popup is gone before the answer is waited for; it does not stay up during the lookup.
    EXPECT_FALSE(searchPopupUp());
    waitForCloud();
    settle();
    // The slash at the end keeps requests for the whole user list, which the random pick uses, out
    // of the count.
    EXPECT_EQ(service.requestsTo("GET", "/v1/users/").size(), 1u);
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSearchResult);
    auto* label = dynamic_cast<tvo::LabelTTF*>(
        HubView(*hub()).searchResultScreen()->getChildByTag(iphoneMainMenu::kSearchResultNameTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Rival Two");
    EXPECT_TRUE(HubView(*hub()).newGameButton()->isEnabled());

    tap("searchResultButton");
    settle();
    expectChooserFor("Rival Two");
}

struct SearchCase {
    const char* label;
    int status;
    std::string body;
    std::string message;
};

class SearchFailureTest : public MatchCreationTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchFailureTest, SaysWhyAndLeavesTheHubAsItWas) {
    const SearchCase& c = GetParam();
    service.answer("GET", "/v1/users/", c.status, c.body);
    openSearch(kRival);
    tap("btnSearch");
    waitForCloud();
    settle();
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_FALSE(searchPopupUp());
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenNewMatch);
    EXPECT_TRUE(HubView(*hub()).newGameButton()->isEnabled());
    EXPECT_TRUE(hub()->isTouchEnabled());
}

// A 200 whose only name is empty is treated like a 404, as an unknown user. Only the 500 is shown
// as a connection problem.
INSTANTIATE_TEST_SUITE_P(Answers, SearchFailureTest,
                         ::testing::Values(SearchCase{"NotRegistered", 404, "{\"error\":\"no such user\"}",
                                                      "User Not Found: User Name doesn't exist."},
                                           SearchCase{"ServiceFails", 500, "{\"error\":\"boom\"}",
                                                      "Network Error: Check your internet connection and try again."},
                                           SearchCase{"NoUsableName", 200, "{\"users\":[{\"name\":\"\"}]}",
                                                      "User Not Found: User Name doesn't exist."}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchCreationTest, CancellingTheSearchLooksNobodyUp) {
    openSearch(kRival);
    tap("btnCancel");
    // Lets time pass, so that a lookup sent late, while the popup closes, would still be recorded
    // and fail the test.
    host->advance(0.5);
    waitForCloud();
    EXPECT_FALSE(searchPopupUp());
    EXPECT_TRUE(service.requestsTo("GET", "/v1/users/").empty());
    EXPECT_TRUE(HubView(*hub()).newGameButton()->isEnabled());
    EXPECT_TRUE(hub()->isTouchEnabled());
}

TEST_F(MatchCreationTest, TheReturnKeySearchesOnce) {
    service.answer("GET", "/v1/users/", 404, "{\"error\":\"no such user\"}");
    openSearch(kRival);
    // Submits the focused box directly, without the search button. The wait after it gives a
    // second lookup time to show, which would make the count 2.
    tvo::EditBox::focused()->submit();
    host->advance(0.5);
    waitForCloud();
    EXPECT_EQ(service.requestsTo("GET", "/v1/users/").size(), 1u);
    EXPECT_FALSE(searchPopupUp());
}

TEST_F(MatchCreationTest, SearchingForAnEmptyNameDoesNothing) {
    openSearch("");
    tap("btnSearch");
    waitForCloud();
    // The popup stays open, so the player can still type a name or cancel.
    EXPECT_TRUE(searchPopupUp());
    EXPECT_TRUE(service.requests().empty() || service.requestsTo("GET", "/v1/users/").empty());
}

// ---------------------------------------------------------------------------------------------
// Rematch, a challenge answer, a Facebook friend

TEST_F(MatchCreationTest, AChallengeAnsweredYesOpensTheChooserForThatPlayer) {
    // The answer callback carries no name. The opponent comes from this setting, which a rematch
    // relies on as well.
    settings()->setStringForKey(SettingsKeys::kOppName, "TopRacer");
    // The refusal is tried first, while no opponent is pending yet, so the empty check proves that
    // it starts nothing.
    yesNoDialogCallback(false, 2);
    EXPECT_TRUE(HubView(*hub()).pendingOpponent().empty());
    yesNoDialogCallback(true, 2);
    settle();
    expectChooserFor("TopRacer");
}

TEST_F(MatchCreationTest, ATappedFacebookFriendIsChallenged) {
    // The friend list as the Facebook bridge answers it builds the rows.
    hub()->fbGetFriendListCallback(1, {{"Ann", "Ann"}, {"Bob", "Bob"}});
    hub()->layerTransition(hub()->screenLayer(iphoneMainMenu::kScreenFBFriends));
    settle();
    // Row tags count from 1 in the order of the list, so tag 2 is Bob. The row's position is
    // relative to its parent, and only the parent can turn it into the screen point to touch.
    const tvo::Node* bob = HubView(*hub()).fbFriendList()->getChildByTag(2);
    const tvo::Vec2 at = bob->getParent()->convertToWorldSpace(bob->getPosition());

    // A drag over the row is no tap.
    host->touchDown(1, at + tvo::Vec2(0, 10));
    // Each touch event gets its own frame. The finger starts 10 units off and is lifted exactly on
    // the row, so the place of release alone would look like a tap; only the movement tells the
    // two apart.
    host->stepFrames(1);
    host->touchMove(1, at);
    host->stepFrames(1);
    host->touchUp(1, at);
    host->stepFrames(1);
    EXPECT_TRUE(HubView(*hub()).pendingOpponent().empty());

    // The same point, now without movement, starts the challenge, so the drag was not ignored for
    // missing the row.
    tapAt(at);
    settle();
    expectChooserFor("Bob");
    EXPECT_EQ(eventCount("Facebook Matches"), 1u);
}
