// The hub's entry decision, screen changes, back rules, loading overlay and new-match list.

#include <cmath>

#include "HubFixture.h"
#include "app/iphoneLoading.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using namespace tvo;

namespace {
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
    settings()->setFloatForKey("user_score_2", 31.5f);
    settings()->setIntegerForKey("opp_loose_nuts_4", 3);
    settings()->setBoolForKey(SettingsKeys::kMultiplayerMode, true);
    iphoneMainMenu* menu = enterHub();
    ASSERT_NE(menu, nullptr);
    settle();

    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenWelcome);
    EXPECT_FLOAT_EQ(menu->welcomeScreen->getPositionX(), 0);
    EXPECT_FLOAT_EQ(menu->matchListScreen->getPositionX(), menu->winSize.width);
    EXPECT_TRUE(HttpClient::getInstance()->requestLog().empty());
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_2", -1), 0.0f);
    EXPECT_EQ(settings()->getIntegerForKey("opp_loose_nuts_4", -1), 0);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerMode, true));
    EXPECT_EQ(eventCount("Main Screen Viewed"), 1u);
    // Every screen is a window-sized layer under its number.
    for (int screen : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        Layer* layer = menu->screenLayer(screen);
        ASSERT_NE(layer, nullptr) << "screen " << screen;
        EXPECT_EQ(layer->getContentSize().width, menu->winSize.width) << "screen " << screen;
    }
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kScreenTroubleMaker)->getZOrder(), iphoneMainMenu::kTroubleMakerZ);
}

TEST_F(HubEntryTest, PendingRoundResultOpensTheRoundSummaryOnce) {
    settings()->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, true);
    settings()->setFloatForKey(SettingsKeys::kTotalTime, 12.5f);
    iphoneMainMenu* menu = enterHub();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenSummary);
    EXPECT_FLOAT_EQ(menu->summaryScreen->getPositionX(), 0);
    EXPECT_FLOAT_EQ(menu->welcomeScreen->getPositionX(), menu->winSize.width);
    EXPECT_FALSE(settings()->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, true));
    // The round just played becomes the round's score for the summary and the match screen.
    EXPECT_FLOAT_EQ(settings()->getFloatForKey("user_score_1", 0), 12.5f);

    iphoneMainMenu* again = enterHub();
    EXPECT_EQ(again->currentScreen, iphoneMainMenu::kScreenWelcome);
}

using HubScreenTest = HubFixture;

TEST_F(HubScreenTest, TransitionDropsTheCurrentScreenAndSlidesTheTargetIn) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->newMatchScreen);
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenNewMatch);  // at once
    settle();
    EXPECT_EQ(menu->welcomeScreen->getPosition(), Vec2(menu->winSize.width, 0));
    EXPECT_EQ(menu->newMatchScreen->getPosition(), Vec2(0, 0));
}

TEST_F(HubScreenTest, TransitionToTheScreenInViewDropsItAndSlidesItBackIn) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->welcomeScreen);
    host->advance(0.1);
    EXPECT_LT(menu->welcomeScreen->getPositionY(), -1.0f);  // dropping
    settle();
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenWelcome);
    EXPECT_NEAR(menu->welcomeScreen->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(menu->welcomeScreen->getPositionY(), 0, 1e-3);
}

TEST_F(HubScreenTest, MatchListWithoutConnectionShowsTheNoConnectionScreen) {
    iphoneMainMenu* menu = enterHub();
    RecordingAndroidBridge::instance().connected = false;
    menu->layerTransition(menu->matchListScreen);
    settle();
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenNoConnection);
    EXPECT_EQ(menu->noConnectionScreen->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(menu->matchListScreen->getPositionX(), menu->winSize.width);
}

TEST_F(HubScreenTest, ShowLoadingTwiceLeavesOneOverlayAndHideRemovesIt) {
    iphoneMainMenu* menu = enterHub();
    menu->showLoading();
    menu->showLoading();
    host->stepFrames(1);
    size_t overlays = 0;
    for (Node* child : menu->getChildren())
        if (child->getTag() == iphoneMainMenu::kLoadingTag) ++overlays;
    EXPECT_EQ(overlays, 1u);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag)->getZOrder(), iphoneMainMenu::kOverlayZ);
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(menu->newGameButton->isEnabled());

    menu->hideLoading();
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->newGameButton->isEnabled());
}

TEST_F(HubScreenTest, SocialStripTogglesTheHubBy140Points) {
    iphoneMainMenu* menu = enterHub();
    menu->actionMoveRight(nullptr);
    settle();
    EXPECT_TRUE(menu->socialStripOpen);
    EXPECT_NEAR(menu->getPositionX(), 140, 1e-3);
    // The Twitter hot spot has come into view at x = 30 on the screen.
    tap(Vec2(30, menu->winSize.height / 2.3f));
    EXPECT_EQ(eventCount("Twitter Tapped"), 1u);
    EXPECT_EQ(bridgeCalls("openURL http://"), 1u);
    menu->actionMoveRight(nullptr);
    settle();
    EXPECT_NEAR(menu->getPositionX(), 0, 1e-3);
}

// Back from the garage, by sign-in state, whether the match list was loaded and whether the
// garage shows a second column.
struct BackCase {
    const char* name;
    bool signedIn, matchListCurrent, secondColumn;
    int screenAfter;
};

class HubBackTest : public HubFixture, public ::testing::WithParamInterface<BackCase> {};

TEST_P(HubBackTest, BackFromTheGarage) {
    const BackCase& c = GetParam();
    if (c.signedIn) settings()->setStringForKey(SettingsKeys::kUserName, "racer1");
    iphoneMainMenu* menu = enterHub();
    // A signed-in hub asks for its match list first; let that answer (no service here) arrive.
    if (c.signedIn) {
        ASSERT_TRUE(waitForHttp());
    }
    settle();
    menu->matchListCurrent = c.matchListCurrent;
    menu->layerTransition(menu->garageScreen);
    settle();
    if (c.secondColumn) {
        tap(screenPoint(menu->garageList->getChildByTag(1)));  // the first family tile
        settle();
        ASSERT_NEAR(menu->garageList->getPositionX(), -380, 1e-3);
    }
    menu->actionBackWithoutLoading(nullptr);
    settle();

    EXPECT_EQ(menu->currentScreen, c.screenAfter);
    EXPECT_NEAR(menu->garageList->getPositionX(), 0, 1e-3);
    if (c.secondColumn) {
        for (Sprite* tile : menu->carFamily1) EXPECT_FLOAT_EQ(tile->getPositionX(), 2.5f * menu->winSize.width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HubBackTest,
    ::testing::Values(BackCase{"SignedOutSecondColumnReturnsToFirstColumn", false, false, true, 6},
                      BackCase{"SignedOutFirstColumnGoesToWelcome", false, false, false, 1},
                      BackCase{"ListCurrentSecondColumnGoesToListAndResetsGarage", false, true, true, 2},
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
    Vec2 option(iphoneMainMenu* menu, int index) { return screenPoint(menu->newMatchOptions[size_t(index)]); }
};

TEST_F(NewMatchTest, SinglePlayerTapGoesToLoadingForAStop) {
    iphoneMainMenu* menu = openNewMatch();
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
    const float listY = menu->newMatchList->getPositionY();
    // Two points down, then back: the finger ends where it began.
    drag(at, {at - Vec2(0, 2), at});
    EXPECT_EQ(shared()->nNextScene, 0);
    EXPECT_TRUE(runningSceneHolds("hub"));
    EXPECT_FLOAT_EQ(menu->newMatchList->getPositionY(), listY);  // it followed the finger both ways
}

TEST_F(NewMatchTest, SlowMoveOfOnePointStillTaps) {
    iphoneMainMenu* menu = openNewMatch();
    const Vec2 at = option(menu, 3);
    drag(at, {at + Vec2(0, 1), at + Vec2(0, 2)});
    EXPECT_EQ(shared()->nNextScene, 2);
}

TEST_F(NewMatchTest, RandomOpponentSignedOutShowsSettings) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 0));
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenSettings);
}

// No sign-in starts, so nothing would switch the hub's touches on again: they stay on, and the
// car picture still opens the garage.
TEST_F(NewMatchTest, FacebookFriendWithoutFacebookSignInShowsSettingsWithHubTouchesOn) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 2));
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenSettings);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_EQ(bridgeCalls("openActiveSession"), 0u);
    settle();
    tap(screenPoint(menu->carPicture));
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenGarage);
}

// The options fit on the screen, so swipes either way only stretch the list a little and it
// springs back: no swipe leaves the screen empty.
TEST_F(NewMatchTest, SwipesLeaveEveryOptionOnScreen) {
    iphoneMainMenu* menu = openNewMatch();
    const float listY = menu->newMatchList->getPositionY();
    for (float dy : {250.0f, -250.0f}) {
        for (int swipe = 0; swipe < 3; ++swipe) {
            const Vec2 from(400, dy > 0 ? 40 : 280);
            drag(from, {from + Vec2(0, dy / 2), from + Vec2(0, dy)});
            // While the finger pulls, the list moves no more than a short stretch.
            EXPECT_LE(std::abs(menu->newMatchList->getPositionY() - listY), 0.125f * menu->winSize.height + 1e-3f);
        }
        settle();
        EXPECT_FLOAT_EQ(menu->newMatchList->getPositionY(), listY);
        for (int i = 0; i < 5; ++i) {
            const Vec2 at = option(menu, i);
            EXPECT_GT(at.y, 0) << i;
            EXPECT_LT(at.y, menu->winSize.height) << i;
        }
    }
}

TEST_F(NewMatchTest, ContactChallengeCarriesTheStoreAddress) {
    iphoneMainMenu* menu = openNewMatch();
    tap(option(menu, 4));
    ASSERT_EQ(bridgeCalls("challengeContact "), 1u);
    EXPECT_EQ(bridgeCalls("challengeContact Let's see who can run faster pit stops! Download Torvalo: http"), 1u);
}

TEST_F(NewMatchTest, TouchFromTheListEndingOnTheCarPictureOpensTheGarage) {
    iphoneMainMenu* menu = openNewMatch();
    drag(option(menu, 1), {screenPoint(menu->carPicture)});
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenGarage);
    EXPECT_EQ(eventCount("Choose a Car"), 1u);
}

TEST_F(HubScreenTest, TouchInRectIsStrict) {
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
    EXPECT_EQ(menu->currentScreen, iphoneMainMenu::kScreenNewMatch);
    EXPECT_FALSE(menu->isTouchEnabled());  // until the sign-in answer arrives
    menu->fbLoginCallBack(2);
    EXPECT_TRUE(menu->isTouchEnabled());
}

TEST_F(HubScreenTest, UpdateHeaderReplacesTheMatchHeaderInPlace) {
    iphoneMainMenu* menu = enterHub();
    menu->updateHeader("KVT_0010_Your-Turn@2x.png");
    const Vec2 first = menu->matchHeader->getPosition();
    menu->updateHeader("KVT_0009_You-Won@2x.png");
    size_t headers = 0;
    for (Node* child : menu->matchScreen->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            for (const char* header : {"KVT_0010_Your-Turn@2x.png", "KVT_0009_You-Won@2x.png",
                                       "KVT_0011_Wait-for-Your-Turn@2x.png"})
                if (endsWith(texturePath(sprite), header)) ++headers;
    EXPECT_EQ(headers, 1u);
    EXPECT_EQ(menu->matchHeader->getPosition(), first);
    EXPECT_EQ(menu->matchHeader->getZOrder(), 1);
    EXPECT_TRUE(endsWith(texturePath(menu->matchHeader), "KVT_0009_You-Won@2x.png"));
}

// Leaving the settings screen closes the account form: its boxes, captions and create button go
// from the hub, and with no game account signed in Sign In and Create Account come back in place.
TEST_F(HubScreenTest, LeavingSettingsClosesTheAccountForm) {
    for (bool gameAccount : {false, true}) {
        SCOPED_TRACE(gameAccount);
        settings()->setBoolForKey(SettingsKeys::kSavUserLogin, gameAccount);
        iphoneMainMenu* menu = enterHub();
        menu->layerTransition(menu->settingsScreen);
        settle();

        // The form as the account flow opens it: the two buttons hidden, the pieces on the hub.
        auto hiddenButton = [] {
            MenuItem* button = MenuItemImage::create("dummyBtn.png", "dummyBtn.png", [](Ref*) {});
            button->setPosition(100, 20);
            button->setVisible(false);
            button->setEnabled(false);
            return button;
        };
        menu->signInButton = hiddenButton();
        menu->createAccountButton = hiddenButton();
        menu->settingsScreen->addChild(Menu::create({menu->signInButton, menu->createAccountButton}));
        RefPtr<Node> nameBox(menu->userNameBox = EditBox::create(Size(200, 30)));
        RefPtr<Node> passwordBox(menu->passwordBox = EditBox::create(Size(200, 30)));
        RefPtr<Node> nameCaption(menu->userNameCaption = Sprite::create("dummyBtn.png"));
        RefPtr<Node> passwordCaption(menu->passwordCaption = Sprite::create("dummyBtn.png"));
        menu->accountFormButton = MenuItemImage::create("dummyBtn.png", "dummyBtn.png", [](Ref*) {});
        RefPtr<Node> formMenu(Menu::create({menu->accountFormButton}));
        for (Node* piece : {nameBox.get(), passwordBox.get(), nameCaption.get(), passwordCaption.get(), formMenu.get()})
            menu->addChild(piece, 5);
        menu->accountFormOpen = true;

        menu->layerTransition(menu->welcomeScreen);
        EXPECT_FALSE(menu->accountFormOpen);
        for (Node* piece : {nameBox.get(), passwordBox.get(), nameCaption.get(), passwordCaption.get(), formMenu.get()})
            EXPECT_EQ(piece->getParent(), nullptr);
        EXPECT_EQ(menu->userNameBox, nullptr);
        EXPECT_EQ(menu->accountFormButton, nullptr);

        MenuItem* signIn = menu->signInButton;
        MenuItem* create = menu->createAccountButton;
        if (gameAccount) {
            EXPECT_FALSE(signIn->isVisible());
            EXPECT_FALSE(create->isVisible());
        } else {
            EXPECT_TRUE(signIn->isVisible() && signIn->isEnabled());
            EXPECT_TRUE(create->isVisible() && create->isEnabled());
            EXPECT_FLOAT_EQ(create->getPositionY(), menu->winSize.height / 2);
            EXPECT_FLOAT_EQ(signIn->getPositionY(), create->getPositionY() - 2.2f * signIn->getContentSize().height);
        }
    }
}

// The match screen's two trouble maker icons are hidden when the screen is left and removed when
// the hub is left.
TEST_F(HubScreenTest, TroubleMakerIconsHideWithTheMatchScreenAndGoWithTheHub) {
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->matchScreen);
    settle();
    RefPtr<Sprite> own(menu->ownTroubleMarker = Sprite::create("dummyBtn.png"));
    RefPtr<Sprite> opp(menu->oppTroubleMarker = Sprite::create("dummyBtn.png"));
    menu->matchScreen->addChild(own.get());
    menu->matchScreen->addChild(opp.get());

    menu->layerTransition(menu->welcomeScreen);
    EXPECT_FALSE(own->isVisible());
    EXPECT_FALSE(opp->isVisible());

    own->setVisible(true);
    menu->layerTransition(menu->newMatchScreen);  // from a screen other than the match screen
    EXPECT_TRUE(own->isVisible());

    enterHub();
    EXPECT_EQ(own->getParent(), nullptr);
    EXPECT_EQ(opp->getParent(), nullptr);
}
