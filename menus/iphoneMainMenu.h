#pragma once
// The main menu hub: one layer with a fixed column of buttons on the left and a stack of full-size
// screens on the right, exactly one of them in view. Every menu flow (garage, downloads, online
// matches, accounts, records) runs inside this object; its members are implemented in one source
// file per screen (menus/MainMenu*.cpp), the core, transitions and touch routing in iphoneMainMenu.cpp.

#include <string>
#include <vector>

#include "engine/EditBox.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "menus/AccountFormState.h"
#include "menus/CarDownloadState.h"
#include "menus/FBFriendsScreenState.h"
#include "menus/GarageScreenState.h"
#include "menus/MatchListScreenState.h"
#include "menus/MatchScreenState.h"
#include "menus/NewMatchScreenState.h"
#include "menus/PromotionState.h"
#include "menus/RecordsScreenState.h"
#include "menus/RoundSummaryState.h"
#include "menus/SearchState.h"
#include "menus/SettingsScreenState.h"
#include "menus/TroubleMakerChooserState.h"
#include "online/MatchTurn.h"
#include "social/FBFriend.h"
#include "social/FBHelperDelegate.h"
#include "state/GameProperties.h"

namespace tvo::cloud {
struct CloudResponse;
}

namespace tvo {
class HttpClient;
class HttpResponse;
class LabelTTF;
class Menu;
class MenuItem;
class MenuItemSprite;
class Node;
class Ref;
class Scene;
class ScrollView;
class Sprite;
class Touch;
class Event;
}  // namespace tvo

class iphoneMainMenu : public tvo::Layer, public tvo::EditBoxDelegate, public FBHelperDelegate {
public:
    // Screen numbers; each screen layer carries its number as tag and `currentScreen` holds the one in view.
    enum Screen {
        kScreenWelcome = 1,
        kScreenMatchList = 2,
        kScreenMatch = 3,
        kScreenSummary = 4,
        kScreenNewMatch = 5,
        kScreenGarage = 6,
        kScreenFBFriends = 7,
        kScreenSearchResult = 8,
        kScreenSettings = 10,
        kScreenRecords = 11,
        kScreenTroubleMaker = 12,
        kScreenNoConnection = 13,
    };
    static constexpr int kLoadingTag = 999;      // the loading overlay, a child of the hub
    static constexpr int kHubTag = 1;            // the hub's tag in its scene
    static constexpr int kFirstOptionTag = 100;  // new-match options are tagged 100..104
    static constexpr int kPromoTileZ = 10;
    static constexpr int kOverlayZ = 102;
    static constexpr int kTroubleMakerZ = 101;
    // Touch phases handed to the per-screen handlers.
    static constexpr int kTouchBegan = 1;
    static constexpr int kTouchMoved = 2;
    static constexpr int kTouchEnded = 3;
    static constexpr int kTouchCancelled = 4;  // never a tap; a dragged list springs back

    static tvo::Scene* scene();
    [[nodiscard]] static iphoneMainMenu* create();
    [[nodiscard]] bool init() override;
    ~iphoneMainMenu() override;

    void onEnter() override;
    void onExit() override;

    // ---- building (iphoneMainMenu.cpp, MainMenuWelcome.cpp, MainMenuNewMatch.cpp, ...) ----
    void initNewUI();
    void initNewGame();

    // ---- navigation ----
    void actionNewGame(tvo::Ref* sender);
    void actionTutorial(tvo::Ref* sender);
    void actionSettings(tvo::Ref* sender);
    void actionRecord(tvo::Ref* sender);
    void actionGotoGarage(tvo::Ref* sender);
    void actionSinglePlayerGame(tvo::Ref* sender);
    void actionPlay(tvo::Ref* sender);
    void actionTryAgain(tvo::Ref* sender);
    void actionBluetoothGame(tvo::Ref* sender);
    void actionBackWithoutLoading(tvo::Ref* sender);
    void actionBackToGameScreen(tvo::Ref* sender);
    void actionMoveRight(tvo::Ref* sender);
    void actionTwitter(tvo::Ref* sender);
    void actionInstagram(tvo::Ref* sender);
    void actionLoadingCancel(tvo::Ref* sender);

    // ---- shared operations ----
    void layerTransition(tvo::Layer* target);
    void layerTransitionEnd(tvo::Node* layer);
    void showLoading();
    void hideLoading();
    // The overlay has been up kLoadingGiveUpSeconds: it goes, with a message (MainMenuNoConnection.cpp).
    void loadingGaveUp();
    static constexpr float kLoadingGiveUpSeconds = 8.0f;
    void updateHeader(const std::string& imageFile);
    static bool touchInRect(const tvo::Vec2& point, const tvo::Vec2& centre, const tvo::Size& size);
    tvo::Layer* screenLayer(int screen) const;  // the screen layer with that number, nullptr if none

    // ---- touches: single touches, priority 1, not swallowed ----
    bool ccTouchBegan(tvo::Touch* touch, tvo::Event* event) override;
    void ccTouchMoved(tvo::Touch* touch, tvo::Event* event) override;
    void ccTouchEnded(tvo::Touch* touch, tvo::Event* event) override;
    void ccTouchCancelled(tvo::Touch* touch, tvo::Event* event) override;
    void routeTouch(int phase, tvo::Touch* touch);
    // Shared tap detection; answers true when an ended touch is still a tap. A dragged list moves
    // through its scroll view, which stops it at the content's ends.
    bool trackTap(int phase, tvo::Touch* touch, tvo::Node* draggedList);
    void touchInSummaryScreen(int phase, tvo::Touch* touch);
    void touchInNewgameScreen(int phase, tvo::Touch* touch);
    void touchInMyGamesScreen(int phase, tvo::Touch* touch);
    void touchInMatchScreen(int phase, tvo::Touch* touch);
    void touchInFBFriendsScreen(int phase, tvo::Touch* touch);
    void touchInRecordScreec(int phase, tvo::Touch* touch);
    bool recordsTopListsInView() const;

    // ---- new-match options (MainMenuNewMatch.cpp) ----
    void runNewMatchOption(int index);

    // ---- garage (MainMenuGarage.cpp) ----
    void buildGarageScreen();
    void touchInGarageScreen(int phase, tvo::Touch* touch);
    void carMenuClosed();
    void keepGarageColumnInView(const std::vector<tvo::RefPtr<tvo::Sprite>>& column);
    void chooseCar(int car);
    void showCarPicture(int car);
    bool isCarArtPresent(int car) const;
    // The next stop can draw car n: built into the game, or its three pictures are stored.
    bool isCarDrivable(int car) const;
    void slideGarageBack();  // the Back slide of the garage list, then carMenuClosed
    std::vector<tvo::RefPtr<tvo::Sprite>>* familyOf(int tile);
    const std::vector<tvo::RefPtr<tvo::Sprite>>* familyOfTile(int tile) const;

    // ---- downloaded car art and promotion (MainMenuDownloads.cpp, MainMenuPromotion.cpp) ----
    void downLoadImage(int car);
    void onImageDownloaded(tvo::HttpClient* client, tvo::HttpResponse* response);
    void buildPromoTile();
    void checkForNewLogo();
    void onNewLogoCallback(tvo::HttpClient* client, tvo::HttpResponse* response);
    void downLoadLogo(const std::string& url);
    void onLogoDownloaded(tvo::HttpClient* client, tvo::HttpResponse* response);
    bool promoTileTapped(const tvo::Vec2& endPoint);

    // ---- online flows whose contents arrive with the match, account and social screens ----
    void loadGames();
    void submitScore();
    void getAllUsers();
    void searchUserPopup();
    bool isSignedIn() const;  // "user_name" is not "none"

    // ---- records screen and top lists (MainMenuRecords.cpp; the lists' logic in records/) ----
    void actionSHowRecords(tvo::Ref* sender);
    void actionShowLb(tvo::Ref* sender);
    // Posts the signed-in player's value to a top list; the outcome is only printed.
    void submitScore(const std::string& listName, float value);
    // Asks for a top list; the answer fills its cache in the settings store.
    void retrieveScore(const std::string& listName);
    void onScoreSubmitCompleted(const tvo::cloud::CloudResponse& response);
    void onScoreRetrieveCompleted(const tvo::cloud::CloudResponse& response);

    // ---- Facebook sign-in and the friends screen (MainMenuFacebook.cpp, MainMenuFBFriends.cpp) ----
    void onFBUserRequestCompleted(const tvo::cloud::CloudResponse& response, const std::string& askedName);
    void actionInviteFBFriends(tvo::Ref* sender);

    // ---- settings screen and account form (MainMenuSettings.cpp, MainMenuAccounts.cpp) ----
    void closeAccountForm();
    void actionCreateAccount(tvo::Ref* sender);
    void actionUserLogin(tvo::Ref* sender);
    void enterUserDetails();
    void actionCreateUser(tvo::Ref* sender);
    void actionFacebookLogin(tvo::Ref* sender);
    void onUserRequestCompleted(const tvo::cloud::CloudResponse& response);
    void onUserAuthenticated(const tvo::cloud::CloudResponse& response);
    void onPushRequestCompleted(const tvo::cloud::CloudResponse& response);
    // Push registration of this device under the signed-in name ("reg_id" holds its token).
    void registerForPush(const std::string& userName);
    // Sign-out on the service: the device's push link, then the session (both while it is held).
    void signOutOfService();
    // The service no longer knows the session: say so and open the sign-in form (MainMenuAccounts.cpp).
    void listenForEndedSignIn(bool listen);
    void onSignInEnded();
    // Shows what went wrong with a failed account call.
    void showAccountFailure(const tvo::cloud::CloudResponse& response, const std::string& title);

    // ---- finding an opponent and creating a match (MainMenuSearchResult.cpp, MainMenuCreateGame.cpp) ----
    static constexpr int kSearchPopupTag = 998;
    static constexpr int kSearchResultNameTag = 1;  // the found name's label on the search result screen
    void onAllUserRequestCompleted(const tvo::cloud::CloudResponse& response);
    void actionSearchUser(tvo::Ref* sender);
    void actionRemoveSearchPopup(tvo::Ref* sender);
    void onSearchUserRequestCompleted(const tvo::cloud::CloudResponse& response);
    void actionCreateGameWithSearchUser(tvo::Ref* sender);
    void actionRematch(tvo::Ref* sender);
    void createGame(const std::string& opponent);
    void onStorageRequestCompleted(const tvo::cloud::CloudResponse& response);
    void onOppStorageRequestCompleted(const tvo::cloud::CloudResponse& response, const std::string& opponent);

    // ---- match screen pieces the hub touches (MainMenuMatch.cpp) and the trouble maker chooser ----
    void hideTroubleMakerMarkers();
    void addTroubleMaker();
    void showTroubleMaker();
    void removeTroubleMaker();

    // ---- match list (MainMenuMatchList.cpp) ----
    void onLoadGameRequestCompleted(const tvo::cloud::CloudResponse& response);
    // The list itself, without the round submission loadGames sends first.
    void requestMatchList();
    void buildMatchRows();
    void openNotifiedMatch();
    // The hub made last takes the cloud's answers about the match list and the match screen; a
    // hub it replaced ignores them.
    void becomeLatestHub();
    void forgetLatestHub();
    bool isLatestHub() const;
    void loadMyTurnMatch(int index);
    void loadOppTurnMatch(int index);
    void loadFinishedMatch(int index);

    // ---- match screen (MainMenuMatch.cpp) ----
    void openMatchCommon(const GameProperties& match);
    void placeTroubleMarker(tvo::Sprite* marker, int round, bool own);
    void prefillMatchScreen();
    void showMatchPlayerNames();
    void setMatchButtons(bool play, bool resign, bool rematch);
    void showMatchView(const GameProperties& match, MatchStanding standing);
    void prepareMyTurn(const GameProperties& match);
    void showMatchFromService();
    // The stored match before the opponent's chooser is offered.
    void onChooserLookUp(const tvo::cloud::CloudResponse& response);

    // ---- round summary and turn submission (MainMenuSummary.cpp, MainMenuSubmit.cpp) ----
    void actionShowRoundSummary(int round);
    void actionBackToMatch(tvo::Ref* sender);
    void showPendingRound();
    void showSummaryPlayers();
    void updateScore(float dt);
    void onSubmitScoreRequested(const tvo::cloud::CloudResponse& response);
    void onSubmitScoreRequestCompleted(const tvo::cloud::CloudResponse& response);
    // Both copies written: `creatorStatus` answered the first write, `response` the second.
    void onRoundWritten(const MatchWrite& write, long creatorStatus, const tvo::cloud::CloudResponse& response);
    // Counts a completed match into "win_streak" once (MainMenuMatchResults.cpp); true for a win
    // counted now.
    bool countMatchResult(const GameProperties& match);

    // ---- resignation (MainMenuResign.cpp) ----
    void actionResign(tvo::Ref* sender);
    void actionResignYes(tvo::Ref* sender);
    void actionResignNo(tvo::Ref* sender);
    void onResignRequested(const tvo::cloud::CloudResponse& response);
    void onResignRequestedCompleted(const tvo::cloud::CloudResponse& response);
    void onResignWritten(const MatchWrite& write, long creatorStatus, const tvo::cloud::CloudResponse& response);

    // ---- trouble maker chooser (MainMenuTroubleMaker.cpp) ----
    // Shows the built chooser with every item normal and the Skip button enabled.
    void openTroubleMakerChooser(bool forOpponentTurn);
    void actionTroubleMakerSelect(tvo::Ref* sender);
    void actionHideTroubleMaker(tvo::Ref* sender);
    void actionHideOppTroubleMaker();
    void onTroubleMakerRequested(const tvo::cloud::CloudResponse& response);
    void onTroubleMakerUpdated(const tvo::cloud::CloudResponse& response);
    void onTroubleMakerUpdated2(const tvo::cloud::CloudResponse& response);
    void troubleMakerStored(const MatchWrite& write, long creatorStatus, const tvo::cloud::CloudResponse& response);

    // ---- text edit box delegate (account form) ----
    void editBoxEditingDidBegin(tvo::EditBox* box) override;
    void editBoxEditingDidEnd(tvo::EditBox* box) override;
    void editBoxTextChanged(tvo::EditBox* box, const std::string& text) override;
    void editBoxReturn(tvo::EditBox* box) override;

    // ---- Facebook bridge callbacks ----
    void fbLoginCallBack(int kind) override;
    void fbHighScoreCallback(int result) override;
    void fbPostMessageCallBack(int result) override;
    void fbPostScorecallback(int result) override;
    void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) override;

    // ---- test seams: states no public path reaches on a headless host without a service ----
    // Whether Back treats the match list as loaded (set by loadGames, cleared by account changes).
    void setMatchListCurrentForTesting(bool current) { m_matchList.current = current; }

private:
    friend class HubView;  // the read-only view bots, the state dump and tests inspect the hub through

    void buildScreens();
    tvo::Layer* addScreen(int screen, bool inView, int z = 0);
    // A screen's top bar, right-aligned under the top edge, with a 90 x 40 back hot spot at one of
    // its ends running actionBackWithoutLoading; returns the bar.
    tvo::Sprite* addTopBarWithBack(tvo::Layer* screen, const std::string& barImage, bool backAtRightEnd);
    void buildWelcomeScreen();
    void buildNewMatchScreen();
    void buildNoConnectionScreen();
    void buildMatchListScreen();
    void buildMatchScreen();
    void buildSummaryScreen();
    void buildFBFriendsScreen();
    void buildSearchResultScreen();
    void buildSettingsScreen();
    void buildRecordsScreen();
    void releaseLists();
    // Records screen: the texts of the own records and of every top-list row that exists.
    void refreshRecordTexts();
    void buildTopListRows();
    // The left column's "SIGNED IN AS" and the player's name (MainMenuWelcome.cpp).
    void buildSignedInName();
    void updateSignedInName();
    void setRecordsViewShown(bool ownRecords);
    // Facebook: the cloud account of the signed-in Facebook user (made, or found on a taken name),
    // and the buttons and keys of that account.
    void makeFBAccount();
    void storeFBAccount(const std::string& userName, const std::string& email);
    bool garageSlidLeft() const;
    void hideRematchButton();
    // The account or a match changed: Back no longer returns to the list as it was loaded.
    void markMatchListStale() { m_matchList.current = false; }
    void removeTroubleMakerMarkers();  // the match screen's two markers go with the chooser's textures
    // Settings screen helpers: a button shown and enabled, or hidden and disabled; the signed-out
    // places of Create Account and Sign In; the buttons and keys of a signed-in account.
    static void showButton(tvo::MenuItem* button, bool shown);
    void placeSignedOutButtons();
    void storeSignedInAccount(const std::string& userName, const std::string& email);
    void removeSearchPopup();
    // The match screen of a match just created, with the creator to move in round 1.
    void showCreatedMatch();
    // The trouble maker chooser for a creation, its Skip/Continue button enabled.
    void showTroubleMakerChooser();
    void resetRoundStateForNewMatch();
    // Round submission (MainMenuSubmit.cpp) and the results it counts (MainMenuMatchResults.cpp).
    void sendRoundWrites(const MatchWrite& write);
    void keepRoundForLater();
    void roundNotCounted(const std::string& why);
    void finishSubmission();
    void resignationRefused(const std::string& message, const std::string& title);
    void countListedResults();

    // What every screen shares: the window, the screen in view, the left column and touch tracking.
    tvo::Size m_winSize;
    int m_currentScreen = 0;
    tvo::Vec2 m_lastTouchPoint;
    bool m_touchIsTap = false;
    bool m_socialStripOpen = false;
    tvo::MenuItemSprite* m_newGameButton = nullptr;
    tvo::Layer* m_welcomeScreen = nullptr;       // 1
    tvo::Layer* m_noConnectionScreen = nullptr;  // 13

    // Each screen's own state and nodes.
    NewMatchScreenState m_newMatch;
    GarageScreenState m_garage;
    MatchListScreenState m_matchList;
    MatchScreenState m_match;
    RoundSummaryState m_summary;
    TroubleMakerChooserState m_troubleMaker;
    RecordsScreenState m_records;
    tvo::LabelTTF* m_signedInCaption = nullptr;
    tvo::LabelTTF* m_signedInLabel = nullptr;
    SettingsScreenState m_settings;
    AccountFormState m_accountForm;
    SearchState m_search;
    FBFriendsScreenState m_fbFriends;
    PromotionState m_promotion;
    CarDownloadState m_downloads;
};
