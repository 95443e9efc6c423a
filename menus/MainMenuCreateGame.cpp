// Creating a match. Every way of finding an opponent (a random registered player, a searched name,
// a Facebook friend, a rematch, a challenge from a top list) ends in createGame with the
// opponent's user name:
//
//   opponent known -> the trouble maker chooser (m_troubleMaker.decided false)
//   chooser closed (m_troubleMaker.decided true) -> createGame again with m_troubleMaker.pendingOpponent
//   -> the new document is inserted into "games_<creator>", then into "games_<opponent>"
//   -> both stored: the match screen with the creator to move in round 1
//
// The second insert's completion decides; it relies on the first one's having run before it
// (cloud completions arrive in the order the calls were made). When only the opponent's copy
// was stored it is deleted again, so the opponent never sees a match the creator does not have.

#include <random>

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponse.h"
#include "cloud/StorageService.h"
#include "cloud/UserService.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchDocument.h"
#include "online/genRandomID.h"
#include "social/AccountName.h"
#include "state/BuildSettings.h"
#include "state/GameDetailScores.h"
#include "state/GameProperties.h"
#include "state/SettingsKeys.h"
#include "state/TroubleMakerCode.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

void initCloud() { tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey()); }

// A uniform pick from 0 to count - 1 (count > 0) from a freshly seeded generator, so two devices
// starting at the same moment do not pick alike.
size_t randomIndex(size_t count) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

std::string signedInUser() {
    return UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
}

// The first node below `root` (depth first) with that tag; the match screen keeps its round labels
// inside its scroll view's content.
Node* findByTag(Node* root, int tag) {
    if (!root) return nullptr;
    for (Node* child : root->getChildren()) {
        if (child->getTag() == tag) return child;
        if (Node* found = findByTag(child, tag)) return found;
    }
    return nullptr;
}

const char* troubleMakerEvent(int code) {
    switch (code) {
        case kTroubleMakerJackDrop: return "Trouble jack drop used";
        case kTroubleMakerBrakeDust: return "Trouble brake dust used";
        case kTroubleMakerTearOff: return "Trouble tear off used";
        default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Random opponent

void iphoneMainMenu::getAllUsers() {
    showLoading();
    initCloud();
    tvo::cloud::UserService::getInstance()->GetAllUsers(this, [this](const tvo::cloud::CloudResponse& response) {
        onAllUserRequestCompleted(response);
    });
}

void iphoneMainMenu::onAllUserRequestCompleted(const tvo::cloud::CloudResponse& response) {
    if (response.statusCode != 200) {
        hideLoading();
        MainMenuServices::showMessage("Connection Failed", "Network Error");
        return;
    }
    const std::string me = signedInUser();
    std::vector<std::string> others;
    for (const tvo::cloud::UserRecord& user : response.users)
        if (user.userName != me && AccountName::isUsableUserName(user.userName)) others.push_back(user.userName);
    if (others.empty()) {
        hideLoading();
        MainMenuServices::showMessage("No other players yet", "Random Opponent");
        return;
    }
    createGame(others[randomIndex(others.size())]);
}

// ---------------------------------------------------------------------------------------------
// Rematch, and the answer to a challenge from a top list

void iphoneMainMenu::actionRematch(Ref*) {
    showLoading();
    hideRematchButton();
    createGame(UserDefault::getInstance()->getStringForKey(SettingsKeys::kOppName, "opp"));
}

// ---------------------------------------------------------------------------------------------
// A Facebook friend: a tap on one of the friend rows (tags 1 to the number of friends).

void iphoneMainMenu::touchInFBFriendsScreen(int phase, Touch* touch) {
    if (!trackTap(phase, touch, nullptr) || phase != kTouchEnded || !m_fbFriends.list) return;
    for (size_t i = 1; i <= m_fbFriends.friends.size(); ++i) {
        Node* row = m_fbFriends.list->getChildByTag(int(i));
        if (!row) continue;
        const Vec2 centre = convertToNodeSpace(m_fbFriends.list->convertToWorldSpace(row->getPosition()));
        if (!touchInRect(m_lastTouchPoint, centre, row->getContentSize())) continue;
        const std::string name = m_fbFriends.friends[i - 1].name;
        if (!AccountName::isUsableUserName(name)) return;
        showLoading();
        createGame(name);
        MainMenuServices::logEvent("Facebook Matches");
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// createGame and the two inserts

void iphoneMainMenu::createGame(const std::string& opponent) {
    const std::string me = signedInUser();
    if (me == SettingsKeys::kUserNameNone) {
        // Matches need an account: the settings screen offers one.
        hideLoading();
        layerTransition(m_settings.screen);
        return;
    }
    if (opponent.empty() || opponent == me) {
        hideLoading();
        MainMenuServices::showMessage("Choose another player to challenge.", "New Match");
        return;
    }
    if (!m_troubleMaker.decided) {
        m_troubleMaker.pendingOpponent = opponent;
        hideLoading();
        m_troubleMaker.forOpponentTurn = false;
        showTroubleMakerChooser();
        return;
    }

    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->matchDetailScores.clear();
    const std::string gameId = genRandomID();
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey(SettingsKeys::kOppName, opponent);
    settings->setStringForKey(SettingsKeys::kCurrGameId, gameId);

    if (const char* event = troubleMakerEvent(m_troubleMaker.chosen)) MainMenuServices::logEvent(event);
    const int oppRound = int(randomIndex(3)) + 1;
    const std::string document = MatchDocument::create(gameId, me, opponent, m_troubleMaker.chosen, oppRound);
    for (int round = 0; round < MatchDocument::kRounds; ++round)
        shared->matchDetailScores.push_back(std::make_shared<GameDetailScores>(GameDetailScores::zeros()));

    m_troubleMaker.ownCopyStored = false;
    initCloud();
    tvo::cloud::StorageService* storage = tvo::cloud::StorageService::getInstance();
    storage->InsertJsonDocument(MatchDocument::kDatabase, MatchDocument::collectionOf(me), document, this,
                                [this](const tvo::cloud::CloudResponse& r) { onStorageRequestCompleted(r); });
    initCloud();
    storage->InsertJsonDocument(MatchDocument::kDatabase, MatchDocument::collectionOf(opponent), document, this,
                                [this, opponent](const tvo::cloud::CloudResponse& r) {
                                    onOppStorageRequestCompleted(r, opponent);
                                });

    m_troubleMaker.decided = false;
    m_troubleMaker.chosen = 0;
    m_troubleMaker.pendingOpponent.clear();
}

void iphoneMainMenu::onStorageRequestCompleted(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    if (response.statusCode == 200) m_troubleMaker.ownCopyStored = true;
}

void iphoneMainMenu::onOppStorageRequestCompleted(const tvo::cloud::CloudResponse& response,
                                                  const std::string& opponent) {
    hideLoading();
    const bool oppCopyStored = response.statusCode == 200;
    if (oppCopyStored && m_troubleMaker.ownCopyStored) {
        showCreatedMatch();
    } else {
        if (oppCopyStored) {
            // The copy is deleted from the collection it was written to; the service only names it.
            const std::string collection = MatchDocument::collectionOf(opponent);
            if (!response.collectionName.empty() && response.collectionName != collection)
                log("MATCH: the insert answer names collection '%s', written to '%s'", response.collectionName.c_str(),
                    collection.c_str());
            if (response.docId.empty()) {
                log("MATCH: the opponent's copy has no document id; it cannot be removed");
            } else {
                initCloud();
                tvo::cloud::StorageService::getInstance()->DeleteDocumentsById(
                    MatchDocument::kDatabase, collection, response.docId, this,
                    [this](const tvo::cloud::CloudResponse& r) { onStorageRequestCompleted(r); });
            }
        }
        // The chooser closes: the player is back where a new match starts, free to try again.
        if (m_troubleMaker.button) m_troubleMaker.button->setEnabled(true);
        if (m_currentScreen == kScreenTroubleMaker) layerTransition(m_newMatch.screen);
        MainMenuServices::showMessage("Game creation Failed! Try Again.", "Network Error");
    }
    resetRoundStateForNewMatch();
}

void iphoneMainMenu::resetRoundStateForNewMatch() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    if (!shared->currentMatch) shared->currentMatch = std::make_shared<GameProperties>();
    GameProperties& match = *shared->currentMatch;
    match.myScores.clear();
    match.oppScores.clear();
    match.myLooseNuts.clear();
    match.oppLooseNuts.clear();
    match.myTroubleMaker = match.myTroubleMakerRound = 0;
    match.oppTroubleMaker = match.oppTroubleMakerRound = 0;
    // A trouble maker armed by opening another match must not hit the new match's first round.
    shared->bBrakeDustActive = shared->bJackDropActive = shared->bTearOffActive = false;

    UserDefault* settings = UserDefault::getInstance();
    for (int n = 1; n <= 4; ++n) {
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kUserScoreFmt, n).c_str(), 0.0f);
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kOppScoreFmt, n).c_str(), 0.0f);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kUserLooseNutsFmt, n).c_str(), 0);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kOppLooseNutsFmt, n).c_str(), 0);
    }
    settings->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, false);
    settings->setStringForKey(SettingsKeys::kGameTurnCount, "1");
    for (const char* key : {SettingsKeys::kOppReactionTime, SettingsKeys::kOppTimeLeftSide,
                            SettingsKeys::kOppTimeRightSide, SettingsKeys::kOppTimeTires, SettingsKeys::kOppTimeJack,
                            SettingsKeys::kOppTimeFuel, SettingsKeys::kOppTotalTime})
        settings->setFloatForKey(key, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The chooser and the creator's match screen

void iphoneMainMenu::showTroubleMakerChooser() { openTroubleMakerChooser(false); }

void iphoneMainMenu::showCreatedMatch() {
    // The loaded list does not hold the new match: Back loads it again.
    markMatchListStale();
    showMatchPlayerNames();
    showButton(m_match.playButton, true);
    showButton(m_match.resignButton, true);
    for (int side : {100, 200})
        for (int row = 1; row <= 4; ++row)
            if (auto* label = dynamic_cast<LabelTTF*>(findByTag(m_match.screen, side + row))) label->setString("-");
    updateHeader("KVT_0010_Your-Turn@2x.png");
    layerTransition(m_match.screen);
    MainMenuServices::showMessage("Best Average Time after 3 rounds wins!", "New Match");
}
