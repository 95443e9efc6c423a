// Accounts and match creation against the real torvalo-server on an ephemeral loopback port, with
// two devices (two data folders, each with its own settings and session): accounts are made and
// used through the settings screen's touches and typed text, opponents are found at random and by
// name, and the stored copies are read back from the service as each player.

#include <cJSON.h>

#include <filesystem>
#include <sstream>

#include "AccountsFixture.h"
#include "ServerProcess.h"
#include "cloud/CloudResponse.h"
#include "cloud/StorageService.h"
#include "runtime/bots/AccountBot.h"
#include "runtime/script/ScriptRunner.h"
#include "social/FBCallbacks.h"
#include "state/TroubleMakerCode.h"

namespace {

std::string member(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string out = cJSON_IsString(item) ? item->valuestring : "<missing>";
    cJSON_Delete(root);
    return out;
}

std::string tempDir(const char* what) {
    std::string pattern = std::string("/tmp/torvalo-accounts-") + what + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

}  // namespace

class RealServiceTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        const std::string error = server.start();
        ASSERT_TRUE(error.empty()) << error;
        useService(server.url());
        creatorDir = tempDir("creator");
        rivalDir = tempDir("rival");
        ASSERT_FALSE(creatorDir.empty() || rivalDir.empty());
    }
    void TearDown() override {
        AccountsFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(creatorDir, ec);
        std::filesystem::remove_all(rivalDir, ec);
    }

    // The device whose data folder is `dir`, on its hub.
    void onDevice(const std::string& dir) {
        newDevice(dir);
        useService(server.url());
        enterHub();
        tvo::platform::recorders().messageBox->clear();
    }
    void createAccount(const std::string& name, const std::string& password) {
        openSettings();
        submitForm("createAccountButton", name, password);
    }
    // The documents of the signed-in player's own collection, as the service holds them.
    std::vector<tvo::cloud::StoredDocument> ownMatches() {
        std::vector<tvo::cloud::StoredDocument> out;
        tvo::cloud::StorageService::getInstance()->FindAllDocuments(
            "VUZORU", "games_" + setting(SettingsKeys::kUserName), nullptr,
            [&out](const tvo::cloud::CloudResponse& r) { out = r.documents; });
        EXPECT_TRUE(waitForCloud());
        return out;
    }
    // From the new-match screen through the chooser (closed with `code`) to the created match.
    void finishCreation(int code) {
        settle();
        ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenTroubleMaker) << lastMessage();
        closeCreationChooser(hub(), code);
        waitForCloud();
        settle();
        EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenMatch);
        EXPECT_EQ(lastMessage(), "New Match: Best Average Time after 3 rounds wins!");
    }

    ServerProcess server;
    std::string creatorDir, rivalDir;
};

TEST_F(RealServiceTest, AnAccountIsCreatedSignedOutAndSignedInAgain) {
    onDevice(creatorDir);
    createAccount("SpeedyJones1", "pit-stop-9");
    EXPECT_EQ(lastMessage(), "User Created: User SpeedyJone created succesfully");
    EXPECT_EQ(setting(SettingsKeys::kUserName), "SpeedyJone");
    EXPECT_EQ(setting(SettingsKeys::kUserPassword), std::string("SpeedyJones1") + BuildSettings::mailDomainSuffix());
    EXPECT_TRUE(offered("signOutButton"));

    tap("signOutButton");
    waitForCloud();
    EXPECT_EQ(setting(SettingsKeys::kUserName), SettingsKeys::kUserNameNone);
    // The old session is revoked: the service refuses it.
    std::vector<tvo::cloud::StoredDocument> docs;
    long status = 0;
    tvo::cloud::StorageService::getInstance()->FindAllDocuments(
        "VUZORU", "games_SpeedyJone", nullptr, [&](const tvo::cloud::CloudResponse& r) { status = r.statusCode; });
    waitForCloud();
    EXPECT_EQ(status, 401);

    // A wrong password, then the right one; the 12 typed characters sign in as the first 10.
    submitForm("signInButton", "SpeedyJones1", "wrong-password");
    EXPECT_EQ(lastMessage(), "Login Failed: Incorrect UserName/Password");
    EXPECT_TRUE(HubView(*hub()).accountFormOpen());
    dynamic_cast<tvo::EditBox*>(node("passwordBox"))->setText("pit-stop-9");  // the password retyped
    tap("signInButton");
    waitForCloud();
    EXPECT_EQ(setting(SettingsKeys::kUserName), "SpeedyJone");
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kSavUserLogin, false));
    EXPECT_EQ(setting(SettingsKeys::kUserPassword), std::string("SpeedyJones1") + BuildSettings::mailDomainSuffix());
    EXPECT_EQ(ownMatches().size(), 0u);  // signed in again: the collection is readable (and empty)

    // Another device cannot take the name.
    onDevice(rivalDir);
    createAccount("SpeedyJone", "another-one");
    EXPECT_EQ(lastMessage(), "Username Already Taken!: User Creation Failed");
    EXPECT_EQ(setting(SettingsKeys::kUserName), "<unset>");
}

TEST_F(RealServiceTest, MatchesAreCreatedAgainstRandomSearchedAndRematchedOpponents) {
    // Alone on the service: nobody to play at random.
    onDevice(creatorDir);
    createAccount("Creator", "creator-pw");
    ASSERT_EQ(setting(SettingsKeys::kUserName), "Creator");
    hub()->actionNewGame(nullptr);
    settle();
    tap("newMatchOption0");
    waitForCloud();
    EXPECT_EQ(lastMessage(), "Random Opponent: No other players yet");
    EXPECT_TRUE(ownMatches().empty());

    onDevice(rivalDir);
    createAccount("Rival", "rival-pw");
    ASSERT_EQ(setting(SettingsKeys::kUserName), "Rival");

    // At random, the only other player is the one picked; the creator sets brake dust.
    onDevice(creatorDir);
    hub()->actionNewGame(nullptr);
    settle();
    tap("newMatchOption0");
    waitForCloud();
    ASSERT_EQ(HubView(*hub()).pendingOpponent(), "Rival");
    finishCreation(kTroubleMakerBrakeDust);
    const std::string firstId = setting(SettingsKeys::kCurrGameId);

    // By name.
    hub()->actionNewGame(nullptr);
    settle();
    tap("newMatchOption1");
    type("searchBox", "Nobody");
    tap("btnSearch");
    waitForCloud();
    EXPECT_EQ(lastMessage(), "User Not Found: User Name doesn't exist.");
    tap("newMatchOption1");
    type("searchBox", "Rival");
    tap("btnSearch");
    waitForCloud();
    settle();
    ASSERT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSearchResult);
    tap("searchResultButton");
    finishCreation(kTroubleMakerNone);
    const std::string secondId = setting(SettingsKeys::kCurrGameId);

    // A rematch, as the answer to a challenge.
    yesNoDialogCallback(true, 2);
    finishCreation(kTroubleMakerTearOff);
    const std::string thirdId = setting(SettingsKeys::kCurrGameId);
    EXPECT_NE(firstId, secondId);
    EXPECT_NE(secondId, thirdId);

    const std::vector<tvo::cloud::StoredDocument> mine = ownMatches();
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(member(mine[0].jsonDoc, "game_id"), firstId);
    EXPECT_EQ(member(mine[0].jsonDoc, "game_opp_trouble_maker"), "1");
    EXPECT_EQ(member(mine[1].jsonDoc, "game_opp_trouble_maker"), "0");
    EXPECT_EQ(member(mine[2].jsonDoc, "game_opp_trouble_maker"), "3");
    for (const auto& doc : mine) {
        EXPECT_EQ(member(doc.jsonDoc, "game_user"), "Creator");
        EXPECT_EQ(member(doc.jsonDoc, "game_opp"), "Rival");
        EXPECT_EQ(member(doc.jsonDoc, "game_next_move"), "Creator");
        EXPECT_EQ(member(doc.jsonDoc, "game_state"), "active");
    }

    // The opponent holds the same three documents.
    onDevice(rivalDir);
    const std::vector<tvo::cloud::StoredDocument> theirs = ownMatches();
    ASSERT_EQ(theirs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(theirs[i].jsonDoc, mine[i].jsonDoc);
        EXPECT_EQ(theirs[i].docId, mine[i].docId);
    }
}

TEST_F(RealServiceTest, TheAccountBotWorksTheSettingsScreenFromAScript) {
    onDevice(creatorDir);
    std::ostringstream out;
    tvo::runtime::ScriptRunner runner(*host, out);
    tvo::runtime::registerAccountBot(runner);
    ASSERT_TRUE(
        runner.runString("account create BotDriver1X bot-pw\n"
                         "account signout\n"
                         "account signin BotDriver1X bot-pw\n"))
        << runner.lastError() << "\n"
        << out.str();
    EXPECT_EQ(setting(SettingsKeys::kUserName), "BotDriver1");
    EXPECT_NE(out.str().find("account create: done user_name=BotDriver1 signed_in=1"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("message User Created: User BotDriver1 created succesfully"), std::string::npos);

    // A failure fails the script line and says why.
    EXPECT_FALSE(runner.runString("account signout\naccount signin BotDriver1 wrong"));
    EXPECT_NE(runner.lastError().find(
                  "line 2: account: the sign-in failed (Login Failed: Incorrect UserName/Password)"),
              std::string::npos)
        << runner.lastError();
}
