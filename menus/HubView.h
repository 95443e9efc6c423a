/*
 * Each accessor reads one field of the hub's per-screen state at the moment of the call and keeps
 * nothing, so two calls around a touch or a completion can give different answers. Nodes come back
 * as pointers to const, strings and match or friend lists as references to the hub's own storage,
 * and groups of nodes as freshly built vectors. Pointers whose state fields start as nullptr, such
 * as the garage's and the friends screen's, stay null until the hub fills them, so test them
 * before use.
 */
#pragma once
// A read-only view of the main menu hub for the bots, benchmarks, fuzz targets and tests: the screen
// in view, the matches listed and the nodes worth finding, never a way to change them. Everything
// that changes the hub goes through its own touches, actions and completions.

#include <vector>

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "menus/iphoneMainMenu.h"

// Accessors name the hub's state fields directly, so renaming or retyping one of those fields
// means changing its accessor here too.
class HubView {
public:
    // Binds to the hub without copying it: one view can be made at the start and used throughout,
    // as long as the hub outlives it.
    explicit HubView(const iphoneMainMenu& hub) : m_hub(hub) {}

    // ---- shared ----
    int currentScreen() const { return m_hub.m_currentScreen; }
    tvo::Size winSize() const { return m_hub.m_winSize; }
    bool socialStripOpen() const { return m_hub.m_socialStripOpen; }
    const tvo::MenuItemSprite* newGameButton() const { return m_hub.m_newGameButton; }
    const tvo::Layer* welcomeScreen() const { return m_hub.m_welcomeScreen; }
    const tvo::Layer* noConnectionScreen() const { return m_hub.m_noConnectionScreen; }

    // ---- new match ----
    const tvo::Layer* newMatchScreen() const { return m_hub.m_newMatch.screen; }
    const tvo::Layer* newMatchList() const { return m_hub.m_newMatch.list; }
    std::vector<const tvo::Sprite*> newMatchOptions() const { return constNodes(m_hub.m_newMatch.options); }

    // ---- garage ----
    const tvo::Layer* garageScreen() const { return m_hub.m_garage.screen; }
    const tvo::Layer* garageList() const { return m_hub.m_garage.list; }
    const tvo::Sprite* carPicture() const { return m_hub.m_garage.carPicture; }
    // The variants of the family whose tile is car `family` (1, 2, 3, 9 or 12); empty for others.
    std::vector<const tvo::Sprite*> carFamily(int family) const {
        // A null result means the tile opens no family and becomes an empty vector. A family whose
        // variants are not loaded gives the same empty vector, so callers cannot tell the two
        // apart by size.
        const auto* list = m_hub.familyOfTile(family);
        return list ? constNodes(*list) : std::vector<const tvo::Sprite*>();
    }

    // ---- match list ----
    const tvo::Layer* matchListScreen() const { return m_hub.m_matchList.screen; }
    const tvo::Layer* matchListContent() const { return m_hub.m_matchList.content; }
    // A snapshot: rows the hub adds or drops later do not show up in a vector already returned, so
    // ask again after a reload.
    std::vector<const tvo::Node*> matchRows() const { return constNodes(m_hub.m_matchList.rows); }
    // This and the next two lists are live references, not snapshots; copy a match to compare it
    // across a refill, since references to elements may not survive one.
    const std::vector<GameProperties>& myTurnMatches() const { return m_hub.m_matchList.myTurn; }
    const std::vector<GameProperties>& theirTurnMatches() const { return m_hub.m_matchList.theirTurn; }
    const std::vector<GameProperties>& completedMatches() const { return m_hub.m_matchList.completed; }
    bool matchListCurrent() const { return m_hub.m_matchList.current; }

    // ---- match screen ----
    const tvo::Layer* matchScreen() const { return m_hub.m_match.screen; }
    const tvo::Layer* matchContent() const { return m_hub.m_match.content; }
    const tvo::Sprite* matchHeader() const { return m_hub.m_match.header; }
    const tvo::MenuItem* playButton() const { return m_hub.m_match.playButton; }
    const tvo::MenuItem* resignButton() const { return m_hub.m_match.resignButton; }
    const tvo::MenuItem* rematchButton() const { return m_hub.m_match.rematchButton; }
    const tvo::Sprite* ownTroubleMarker() const { return m_hub.m_match.ownTroubleMarker; }
    const tvo::Sprite* oppTroubleMarker() const { return m_hub.m_match.oppTroubleMarker; }

    // ---- round summary ----
    const tvo::Layer* summaryScreen() const { return m_hub.m_summary.screen; }
    const tvo::LabelTTF* summaryTitle() const { return m_hub.m_summary.title; }
    // Own total, nuts, penalty, final (0..3), then the other player's (4..7).
    const tvo::LabelTTF* summaryValue(int index) const { return m_hub.m_summary.values[index]; }
    int countUpStep() const { return m_hub.m_summary.countUpStep; }
    int roundOutcome() const { return m_hub.m_summary.roundOutcome; }

    // ---- trouble maker chooser and match creation ----
    const tvo::MenuItemSprite* troubleMakerButton() const { return m_hub.m_troubleMaker.button; }
    // The index goes straight to the hub's items without a range check, so the caller must keep it
    // valid.
    const tvo::MenuItemSprite* troubleMakerItem(int index) const { return m_hub.m_troubleMaker.items[index]; }
    // Set when createGame opens the chooser and cleared once both inserts are issued; copy the
    // name if it is needed after that.
    const std::string& pendingOpponent() const { return m_hub.m_troubleMaker.pendingOpponent; }
    // Back to 0 as soon as createGame has issued the inserts, so read the choice before then.
    int chosenTroubleMaker() const { return m_hub.m_troubleMaker.chosen; }
    // True only from the chooser's decision until createGame uses it up; the next match then asks
    // again.
    bool troubleMakerDecided() const { return m_hub.m_troubleMaker.decided; }
    bool chooserForOpponentTurn() const { return m_hub.m_troubleMaker.forOpponentTurn; }

    // ---- records ----
    const tvo::Layer* recordsScreen() const { return m_hub.m_records.screen; }
    const tvo::Layer* leaderboardContainer() const { return m_hub.m_records.leaderboardContainer; }
    const tvo::MenuItem* myRecordsTab() const { return m_hub.m_records.myRecordsTab; }
    const tvo::MenuItem* leaderboardsTab() const { return m_hub.m_records.leaderboardsTab; }

    // ---- settings and the account form ----
    const tvo::MenuItem* signInButton() const { return m_hub.m_settings.signInButton; }
    const tvo::MenuItem* createAccountButton() const { return m_hub.m_settings.createAccountButton; }
    const tvo::MenuItem* signOutButton() const { return m_hub.m_settings.signOutButton; }
    const tvo::Sprite* signedInAsImage() const { return m_hub.m_settings.signedInAsImage; }
    // The text carries padding: user "Ana" reads as "Ana" plus two spaces, and a signed-out hub
    // shows a single space, not an empty string.
    const tvo::LabelTTF* signedInName() const { return m_hub.m_settings.signedInName; }
    // While signed out, this decides what Sign In and Create Account do next: false opens the
    // form, true submits it.
    bool accountFormOpen() const { return m_hub.m_accountForm.open; }
    const tvo::EditBox* userNameBox() const { return m_hub.m_accountForm.userNameBox; }
    const tvo::EditBox* passwordBox() const { return m_hub.m_accountForm.passwordBox; }
    const tvo::Sprite* userNameCaption() const { return m_hub.m_accountForm.userNameCaption; }
    const tvo::Sprite* passwordCaption() const { return m_hub.m_accountForm.passwordCaption; }
    const tvo::MenuItem* accountFormButton() const { return m_hub.m_accountForm.button; }

    // ---- search, friends, promotion, car downloads ----
    const tvo::Layer* searchResultScreen() const { return m_hub.m_search.resultScreen; }
    const tvo::Layer* fbFriendsScreen() const { return m_hub.m_fbFriends.screen; }
    const std::vector<FBFriend>& fbFriends() const { return m_hub.m_fbFriends.friends; }
    // Row tags start at 1 while fbFriends() starts at 0: the row tagged 3 stands for
    // fbFriends()[2].
    const tvo::Layer* fbFriendList() const { return m_hub.m_fbFriends.list; }
    const tvo::Sprite* promoTile() const { return m_hub.m_promotion.tile; }
    int pendingCar() const { return m_hub.m_downloads.pendingCar; }
    bool frontRightReceived() const { return m_hub.m_downloads.frontRightReceived; }
    bool rearRightReceived() const { return m_hub.m_downloads.rearRightReceived; }
    bool rearLeftReceived() const { return m_hub.m_downloads.rearLeftReceived; }

private:
    template <class T>
    static std::vector<const T*> constNodes(const std::vector<tvo::RefPtr<T>>& nodes) {
        // Keeps the order of the nodes but takes no reference on them, so a pointer is good only
        // while the hub or its scene still holds the node.
        return std::vector<const T*>(nodes.begin(), nodes.end());
    }

    // Being a reference, it ties a view to one hub for life: views can be copied but not assigned.
    const iphoneMainMenu& m_hub;
};
