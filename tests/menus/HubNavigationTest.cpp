// The hub's entry decision, screen changes, back rules, loading overlay and new-match list.

#include <algorithm>
#include <cmath>

#include "HubFixture.h"
#include "app/iphoneLoading.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "runtime/script/NodeSelector.h"

using namespace tvo;

namespace {
// Only direct children of the running scene are looked at, told apart by their dynamic type. The
// one names understood are "loading" and "hub"; another string, or no running scene, gives false,
// so a misspelt name makes an EXPECT_TRUE fail but lets an EXPECT_FALSE pass.
bool runningSceneHolds(const char* what) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (Node* child : scene->getChildren()) {
        if (std::string(what) == "loading" && dynamic_cast<iphoneLoading*>(child)) return true;
        if (std::string(what) == "hub" && dynamic_cast<iphoneMainMenu*>(child)) return true;
    }
    return false;
}
}  // namespace

using HubEntryTest = HubFixture;

TEST_F(HubEntryTest, SignedOutStaysOnWelcomeMakesNoRequestAndClearsRoundScores) {
    // The old scores and the mode flag must be stored before enterHub, because building the hub is
    // what has to clear them.
    settings()->setFloatForKey("user_score_2", 31.5f);
    settings()->setIntegerForKey("opp_loose_nuts_4", 3);
    settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, true);
    iphoneMainMenu* menu = enterHub();
    ASSERT_NE(menu, nullptr);
    settle();

    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenWelcome);
    EXPECT_FLOAT_EQ(HubView(*menu).welcomeScreen()->getPositionX(), 0);
    EXPECT_FLOAT_EQ(HubView(*menu).matchListScreen()->getPositionX(), HubView(*menu).winSize().width);
    // enterHub empties the request log just before it builds the hub, so an empty log here speaks
    // for this hub alone.
    EXPECT_TRUE(HttpClient::getInstance()->requestLog().empty());
    // The fallback of -1 differs from the expected 0, so this proves that a zero was stored; a key
    // that was merely removed would read -1 and fail. The flag below uses the fallback true for
    // the same reason.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_2", -1), 0.0f);
    EXPECT_EQ(settings()->getIntegerForKey("opp_loose_nuts_4", -1), 0);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerMode, true));
    EXPECT_EQ(eventCount("Main Screen Viewed"), 1u);
    // Every screen is a window-sized layer under its number.
    for (int screen : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        Layer* layer = menu->screenLayer(screen);
        ASSERT_NE(layer, nullptr) << "screen " << screen;
        EXPECT_EQ(layer->getContentSize().width, HubView(*menu).winSize().width) << "screen " << screen;
    }
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kScreenTroubleMaker)->getZOrder(), iphoneMainMenu::kTroubleMakerZ);
}

TEST_F(HubEntryTest, PendingRoundResultOpensTheRoundSummaryOnce) {
    // The flag asks the next hub to open the summary, and the total time is the result waiting to
    // be taken over. Both have to be in the settings before the hub is built.
    settings()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, true);
    settings()->setFloatForKey(SettingsKeys::kTotalTime, 12.5f);
    iphoneMainMenu* menu = enterHub();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenSummary);
    EXPECT_FLOAT_EQ(HubView(*menu).summaryScreen()->getPositionX(), 0);
    EXPECT_FLOAT_EQ(HubView(*menu).welcomeScreen()->getPositionX(), HubView(*menu).winSize().width);
    // Entering the hub uses the flag up. With the fallback true, a missing key would fail as well,
    // so false must have been written.
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, true));
    // The round just played becomes the round's score for the summary and the match screen.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_1", 0), 12.5f);

    // Nothing is set again between the two entries, so the second hub lands on the welcome screen
    // only because the first one cleared the flag.
    iphoneMainMenu* again = enterHub();
    EXPECT_EQ(HubView(*again).currentScreen(), iphoneMainMenu::kScreenWelcome);
}

using HubScreenTest = HubFixture;

TEST_F(HubScreenTest, TransitionDropsTheCurrentScreenAndSlidesTheTargetIn) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenNewMatch));
    // The screen number changes inside layerTransition, before a frame has run, while the layers
    // still have to move. Tests may therefore check currentScreen without settling, but positions
    // only after it.
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenNewMatch);  // at once
    settle();
    // The old screen leaves downwards but ends one window width to the right at height 0, the
    // parking place from which it can slide in again.
    EXPECT_EQ(HubView(*menu).welcomeScreen()->getPosition(), Vec2(HubView(*menu).winSize().width, 0));
    EXPECT_EQ(HubView(*menu).newMatchScreen()->getPosition(), Vec2(0, 0));
}

TEST_F(HubScreenTest, TransitionToTheScreenInViewDropsItAndSlidesItBackIn) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenWelcome));
    // Long enough for the drop to show, yet short of the 0.5 s that settle allows, after which the
    // same layer is back at the origin.
    host->advance(0.1);
    EXPECT_LT(HubView(*menu).welcomeScreen()->getPositionY(), -1.0f);  // dropping
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenWelcome);
    EXPECT_NEAR(HubView(*menu).welcomeScreen()->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(HubView(*menu).welcomeScreen()->getPositionY(), 0, 1e-3);
}

TEST_F(HubScreenTest, MatchListWithoutConnectionShowsTheNoConnectionScreen) {
    iphoneMainMenu* menu = enterHub();
    // The connection is cut after the hub is up, so it is the transition itself that has to notice
    // and choose another target.
    tvo::platform::recorders().android->connected = false;
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenMatchList));
    settle();
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenNoConnection);
    EXPECT_EQ(HubView(*menu).noConnectionScreen()->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(HubView(*menu).matchListScreen()->getPositionX(), HubView(*menu).winSize().width);
}

TEST_F(HubScreenTest, ShowLoadingTwiceLeavesOneOverlayAndHideRemovesIt) {
    iphoneMainMenu* menu = enterHub();
    menu->showLoading();
    menu->showLoading();
    host->stepFrames(1);
    size_t overlays = 0;
    // The children are counted by hand because getChildByTag hands back a single node and could
    // not reveal a second overlay.
    for (Node* child : menu->getChildren())
        if (child->getTag() == iphoneMainMenu::kLoadingTag) ++overlays;
    EXPECT_EQ(overlays, 1u);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag)->getZOrder(), iphoneMainMenu::kOverlayZ);
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(HubView(*menu).newGameButton()->isEnabled());

    menu->hideLoading();
    // No frame is stepped after hideLoading: the overlay has to be gone, and touches and buttons
    // back on, when the call returns.
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(HubView(*menu).newGameButton()->isEnabled());
}

TEST_F(HubScreenTest, SocialStripTogglesTheHubBy140Points) {
    iphoneMainMenu* menu = enterHub();
    // The same action opens and closes the strip, so the second call further down must bring the
    // hub back to 0.
    menu->actionMoveRight(nullptr);
    settle();
    EXPECT_TRUE(HubView(*menu).socialStripOpen());
    EXPECT_NEAR(menu->getPositionX(), 140, 1e-3);
    // The Twitter hot spot has come into view at x = 30 on the screen.
    tap(Vec2(30, HubView(*menu).winSize().height / 2.3f));
    // With the hub moved 140 points right, the tap at x = 30 falls on x = 30 - 140 = -110 in the
    // hub's own coordinates, which is off the screen while the strip is closed.
    EXPECT_EQ(eventCount("Twitter Tapped"), 1u);
    EXPECT_EQ(bridgeCalls("openURL http://"), 1u);
    menu->actionMoveRight(nullptr);
    settle();
    EXPECT_NEAR(menu->getPositionX(), 0, 1e-3);
}

// Back from the garage, by sign-in state, whether the match list was loaded and whether the
// garage shows a second column.
struct BackCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    bool signedIn, matchListCurrent, secondColumn;
    // Plain screen numbers, as the case names read them: 1 is the welcome screen, 2 the match list
    // and 6 the garage.
    int screenAfter;
};

class HubBackTest : public HubFixture, public ::testing::WithParamInterface<BackCase> {};

TEST_P(HubBackTest, BackFromTheGarage) {
    const BackCase& c = GetParam();
    // The stored user name is what makes the hub signed in, so it has to be there before the hub
    // is built.
    if (c.signedIn) settings()->setStringForKey(SettingsKeys::kUserName, "racer1");
    iphoneMainMenu* menu = enterHub();
    // A signed-in hub asks for its match list first; let that answer (no service here) arrive.
    if (c.signedIn) {
        // Waiting for the answer passes no game time, so the settle below is still needed for the
        // hub to act on it.
        ASSERT_TRUE(waitForHttp());
    }
    settle();
    // Forced only once the answer is in and the hub has settled, so that the hub's own request
    // does not decide the value under test.
    menu->setMatchListCurrentForTesting(c.matchListCurrent);
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenGarage));
    settle();
    if (c.secondColumn) {
        tap(screenPoint(HubView(*menu).garageList()->getChildByTag(1)));  // the first family tile
        settle();
        // Stops the case if the second column did not open; otherwise it would quietly test Back
        // from the first column.
        ASSERT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3);
    }
    menu->actionBackWithoutLoading(nullptr);
    settle();

    EXPECT_EQ(HubView(*menu).currentScreen(), c.screenAfter);
    // Holds for every case, also when Back leaves the garage from the second column: the next
    // visit must start on the first column.
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionX(), 0, 1e-3);
    if (c.secondColumn) {
        // The family's variants return to their parking place, 2.5 window widths along the list,
        // so they do not stay beside the first column.
        for (const Sprite* tile : HubView(*menu).carFamily(1))
            EXPECT_FLOAT_EQ(tile->getPositionX(), 2.5f * HubView(*menu).winSize().width);
    }
}

// An up-to-date match list outranks an open second column: signed out with the column open, Back
// gives 6 without the list but 2 with it. Without a current list, the open column closes first,
// signed in or not.
INSTANTIATE_TEST_SUITE_P(Rules, HubBackTest,
                         ::testing::Values(BackCase{"SignedOutSecondColumnReturnsToFirstColumn", false, false, true, 6},
                                           BackCase{"SignedOutFirstColumnGoesToWelcome", false, false, false, 1},
                                           BackCase{"ListCurrentSecondColumnGoesToListAndResetsGarage", false, true,
                                                    true, 2},
                                           BackCase{"SignedInSecondColumnReturnsToFirstColumn", true, false, true, 6},
                                           BackCase{"SignedInListCurrentGoesToList", true, true, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// New-match list: taps run an option, drags do not.
class NewMatchTest : public HubFixture {
protected:
    iphoneMainMenu* openNewMatch() {
        iphoneMainMenu* menu = enterHub();
        menu->actionNewGame(nullptr);
        settle();
        return menu;
    }
    // The index counts from 0 to 4 and is not checked. The tests below use 0 for a random
    // opponent, 2 for a Facebook friend, 3 for single player and 4 for a contact.
    Vec2 option(iphoneMainMenu* menu, int index) {
        return screenPoint(HubView(*menu).newMatchOptions()[size_t(index)]);
    }
};

TEST_F(NewMatchTest, SinglePlayerTapGoesToLoadingForAStop) {
    iphoneMainMenu* menu = openNewMatch();
    // Set after the hub is open, since entering the hub clears the flag; the false read below must
    // then come from the tap.
    settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, true);
    tap(option(menu, 3));
    EXPECT_EQ(shared()->nNextScene, 2);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerMode, true));
    EXPECT_EQ(eventCount("Single Player Riv Uvazs"), 1u);
    EXPECT_TRUE(runningSceneHolds("loading"));
}

TEST_F(NewMatchTest, DragEndingOnAnOptionRunsNothing) {
    iphoneMainMenu* menu = openNewMatch();
    const Vec2 at = option(menu, 3);
    const float listY = HubView(*menu).newMatchList()->getPositionY();
    // Two points down, then back: the finger ends where it began.
    drag(at, {at - Vec2(0, 2), at});
    // State is reset before each test, so 0 means that no option has asked for a scene.
    EXPECT_EQ(shared()->nNextScene, 0);
    EXPECT_TRUE(runningSceneHolds("hub"));
    EXPECT_FLOAT_EQ(HubView(*menu).newMatchList()->getPositionY(), listY);  // it followed the finger both ways
}

TEST_F(NewMatchTest, SlowMoveOfOnePointStillTaps) {
    iphoneMainMenu* menu = openNewMatch();
    const Vec2 at = option(menu, 3);
    // The touch travels 2 points in all but only 1 per move, and it still taps. The test above
    // moves 2 points at once, ends with no net travel, and does not tap. The size of a single move
    // decides, not the total distance.
    drag(at, {at + Vec2(0, 1), at + Vec2(0, 2)});
    EXPECT_EQ(shared()->nNextScene, 2);
}

TEST_F(NewMatchTest, RandomOpponentSignedOutShowsSettings) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 0));
    // Checked without settling, because the screen number changes at once.
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenSettings);
}

// No sign-in starts, so nothing would switch the hub's touches on again: they stay on, and the
// car picture still opens the garage.
TEST_F(NewMatchTest, FacebookFriendWithoutFacebookSignInShowsSettingsWithHubTouchesOn) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 2));
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenSettings);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_EQ(bridgeCalls("openActiveSession"), 0u);
    settle();
    // A real tap proves that touches reach the hub, beyond what the flag says. It waits for settle
    // so that the slide to the settings is over.
    tap(screenPoint(HubView(*menu).carPicture()));
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
}

// The options fit on the screen, so swipes either way only stretch the list a little and it
// springs back: no swipe leaves the screen empty.
TEST_F(NewMatchTest, SwipesLeaveEveryOptionOnScreen) {
    iphoneMainMenu* menu = openNewMatch();
    const float listY = HubView(*menu).newMatchList()->getPositionY();
    for (float dy : {250.0f, -250.0f}) {
        // The list does not settle between swipes, so the stretch of one must not add to that of
        // the next.
        for (int swipe = 0; swipe < 3; ++swipe) {
            // Upward swipes run from y = 40 to 290 and downward ones from 280 to 30, a pull far
            // longer than the permitted stretch.
            const Vec2 from(400, dy > 0 ? 40 : 280);
            drag(from, {from + Vec2(0, dy / 2), from + Vec2(0, dy)});
            // While the finger pulls, the list moves no more than a short stretch.
            EXPECT_LE(std::abs(HubView(*menu).newMatchList()->getPositionY() - listY),
                      0.125f * HubView(*menu).winSize().height + 1e-3f);
        }
        settle();
        EXPECT_FLOAT_EQ(HubView(*menu).newMatchList()->getPositionY(), listY);
        for (int i = 0; i < 5; ++i) {
            const Vec2 at = option(menu, i);
            EXPECT_GT(at.y, 0) << i;
            EXPECT_LT(at.y, HubView(*menu).winSize().height) << i;
        }
    }
}

TEST_F(NewMatchTest, ContactChallengeCarriesTheStoreAddress) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 4));
    // bridgeCalls matches by prefix, and the space at the end keeps out calls whose names merely
    // begin the same way. The next check pins the message up to "http" and leaves the address
    // itself open.
    ASSERT_EQ(bridgeCalls("challengeContact "), 1u);
    EXPECT_EQ(bridgeCalls("challengeContact Let's see who can run faster pit stops! Download Torvalo: http"), 1u);
}

TEST_F(NewMatchTest, TouchFromTheListEndingOnTheCarPictureOpensTheGarage) {
    iphoneMainMenu* menu = openNewMatch();
    // The finger goes from an option to the picture in one move. That is a drag for the list, so
    // the option does not run, but lifting on the picture still counts for the picture.
    drag(option(menu, 1), {screenPoint(HubView(*menu).carPicture())});
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
    EXPECT_EQ(eventCount("Choose a Car"), 1u);
}

TEST_F(HubScreenTest, TouchInRectIsStrict) {
    // The second argument is the rectangle's centre, not its corner: centre (10, 10) with size 4 x
    // 2 covers x from 8 to 12 and y from 9 to 11, with the edges themselves outside.
    const Vec2 c(10, 10);
    const Size s(4, 2);
    EXPECT_TRUE(iphoneMainMenu::touchInRect(Vec2(11.9f, 10.9f), c, s));
    EXPECT_FALSE(iphoneMainMenu::touchInRect(Vec2(12, 10), c, s));  // on the right edge
    EXPECT_FALSE(iphoneMainMenu::touchInRect(Vec2(10, 9), c, s));   // on the bottom edge
}

TEST_F(NewMatchTest, FacebookFriendSignedInToFacebookOpensTheSession) {
    settings()->setBoolForKey(SettingsKeys::kSavFbLogin, true);
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 2));
    EXPECT_EQ(bridgeCalls("openActiveSession"), 1u);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenNewMatch);
    EXPECT_FALSE(menu->isTouchEnabled());  // until the sign-in answer arrives
    // Called directly in place of the platform's answer; it is the answer that switches the hub's
    // touches on again.
    menu->fbLoginCallBack(2);
    EXPECT_TRUE(menu->isTouchEnabled());
}

TEST_F(HubScreenTest, UpdateHeaderReplacesTheMatchHeaderInPlace) {
    iphoneMainMenu* menu = enterHub();
    menu->updateHeader("KVT_0010_Your-Turn@2x.png");
    // A copy of the position, not the sprite, is kept, because updateHeader replaces the sprite.
    const Vec2 first = HubView(*menu).matchHeader()->getPosition();
    menu->updateHeader("KVT_0009_You-Won@2x.png");
    size_t headers = 0;
    // Counts sprites with any of the three header pictures, so an old header left under the new
    // one would show up as a second. Only the end of the path is compared, whatever folder it was
    // loaded from.
    for (Node* child : HubView(*menu).matchScreen()->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            for (const char* header :
                 {"KVT_0010_Your-Turn@2x.png", "KVT_0009_You-Won@2x.png", "KVT_0011_Wait-for-Your-Turn@2x.png"})
                if (endsWith(texturePath(sprite), header)) ++headers;
    EXPECT_EQ(headers, 1u);
    EXPECT_EQ(HubView(*menu).matchHeader()->getPosition(), first);
    EXPECT_EQ(HubView(*menu).matchHeader()->getZOrder(), 1);
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).matchHeader()), "KVT_0009_You-Won@2x.png"));
}

// Leaving the settings screen closes the account form: its boxes, captions and create button go
// from the hub, and with no game account signed in Sign In and Create Account come back in place.
TEST_F(HubScreenTest, LeavingSettingsClosesTheAccountForm) {
    // Both rounds share one fixture without a reset between them, so the flag is written each time
    // and a new hub is entered.
    for (bool gameAccount : {false, true}) {
        SCOPED_TRACE(gameAccount);
        settings()->setBoolForKey(SettingsKeys::kSavUserLogin, gameAccount);
        iphoneMainMenu* menu = enterHub();
        menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenSettings));
        settle();

        // The form as Create Account opens it: Sign In hidden, the form's pieces on the hub.
        menu->actionCreateAccount(nullptr);
        // The view reads the hub anew at each call, so this one object serves before and after the
        // form closes.
        const HubView view(*menu);
        ASSERT_TRUE(view.accountFormOpen());
        // The pointers are taken while the form is open, since the view gives null afterwards.
        // They own nothing, so once the form has closed they may only be compared, never followed.
        // The create button is represented by its parent, the node that sits on the hub.
        const std::vector<const Node*> pieces = {view.userNameBox(), view.passwordBox(), view.userNameCaption(),
                                                 view.passwordCaption(), view.accountFormButton()->getParent()};
        auto onHub = [&](const Node* piece) {
            const auto& children = menu->getChildren();
            return std::find(children.begin(), children.end(), piece) != children.end();
        };
        for (const Node* piece : pieces) EXPECT_TRUE(onHub(piece));

        menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenWelcome));
        // No settle comes first: the form must close within layerTransition, not when the slide
        // ends.
        EXPECT_FALSE(view.accountFormOpen());
        for (const Node* piece : pieces) EXPECT_FALSE(onHub(piece));
        EXPECT_EQ(view.userNameBox(), nullptr);
        EXPECT_EQ(view.accountFormButton(), nullptr);

        const MenuItem* signIn = view.signInButton();
        const MenuItem* create = view.createAccountButton();
        if (gameAccount) {
            EXPECT_FALSE(signIn->isVisible());
            EXPECT_FALSE(create->isVisible());
        } else {
            EXPECT_TRUE(signIn->isVisible() && signIn->isEnabled());
            EXPECT_TRUE(create->isVisible() && create->isEnabled());
            // In a window 320 points high with buttons 40 high, Create Account stands at 160 and
            // Sign In at 160 - 2.2 * 40 = 72.
            EXPECT_FLOAT_EQ(create->getPositionY(), HubView(*menu).winSize().height / 2);
            EXPECT_FLOAT_EQ(signIn->getPositionY(), create->getPositionY() - 2.2f * signIn->getContentSize().height);
        }
    }
}

// The match screen's two trouble maker icons are hidden when the screen is left and removed when
// the hub is left.
TEST_F(HubScreenTest, TroubleMakerIconsHideWithTheMatchScreenAndGoWithTheHub) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenMatch));
    settle();
    // The two markers the match screen was built with, shown as a match with trouble makers shows them.
    RefPtr<Node> own(tvo::runtime::findNode("name:ownTroubleMarker"));
    // The counted references keep both markers alive after their hub is gone, so their parents can
    // still be asked for at the end.
    RefPtr<Node> opp(tvo::runtime::findNode("name:oppTroubleMarker"));
    ASSERT_TRUE(own && opp);
    own->setVisible(true);
    opp->setVisible(true);

    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenWelcome));
    EXPECT_FALSE(own->isVisible());
    EXPECT_FALSE(opp->isVisible());

    // Shown again by hand with the welcome screen current: the next transition must leave it
    // alone, which ties the hiding to leaving the match screen and not to every change.
    own->setVisible(true);
    menu->layerTransition(
        menu->screenLayer(iphoneMainMenu::kScreenNewMatch));  // from a screen other than the match screen
    EXPECT_TRUE(own->isVisible());

    enterHub();
    // A null parent shows that the marker was taken out of the tree when the new hub replaced the
    // old one.
    EXPECT_EQ(own->getParent(), nullptr);
    EXPECT_EQ(opp->getParent(), nullptr);
}
