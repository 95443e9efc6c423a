// The hub's core: building, the left column, the screen machine (layerTransition and the two back
// operations), the social strip, the loading overlay and the touch routing. The contents of each
// screen live in their own MainMenu*.cpp file.

#include "menus/iphoneMainMenu.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "social/FBSocialObject.h"
#include "social/YesNoAnswer.h"
#include "social/YesNoAnswerTarget.h"
#include "state/BuildSettings.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
// Half the length of a screen change: the old screen drops for 0.125 s while the new one waits,
// then the new one slides in for another 0.125 s, so a change takes 0.25 s.
constexpr float kTransitionTime = 0.125f;
// The hub shifts right by this much when the strip opens, so nodes that should appear in it sit at
// x between -140 and 0.
constexpr float kSocialStripWidth = 140.0f;
constexpr float kSocialStripTime = 0.2f;
// The left column ends at the background's divider line.
constexpr float kLeftColumnRight = 199.0f;
constexpr int kLeftColumnCoverZ = 1;
}  // namespace

// A scene is returned even when the hub could not be made, so a non-null result does not prove
// that a child tagged kHubTag exists.
Scene* iphoneMainMenu::scene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    if (iphoneMainMenu* hub = iphoneMainMenu::create()) scene->addChild(hub, 0, kHubTag);
    return scene;
}

iphoneMainMenu* iphoneMainMenu::create() { return createAutoreleased<iphoneMainMenu>(); }

// The order matters. The window size is read first because both build steps place their nodes from
// it, and initNewGame comes last because it may already show a pending round or ask for the match
// list.
bool iphoneMainMenu::init() {
    if (!Layer::init()) return false;
    m_winSize = Director::getInstance()->getWinSize();
    // Single touches with priority 1, never swallowed: menus and scroll views see them first.
    setTouchMode(Touch::DispatchMode::OneByOne);
    setTouchPriority(1);
    setSwallowsTouches(false);
    // Must come before initNewGame: its loadGames call asks for the match list, and only the hub
    // made last accepts the cloud's answers about it.
    becomeLatestHub();
    initNewUI();
    initNewGame();
    MainMenuServices::logEvent("Main Screen Viewed");
    return true;
}

// The lists let go of their sprites before the texture cache is swept, so a sprite held by nothing
// but a list no longer keeps its texture in use.
iphoneMainMenu::~iphoneMainMenu() {
    forgetLatestHub();
    releaseLists();
    TextureCache::getInstance()->removeUnusedTextures();
}

void iphoneMainMenu::releaseLists() {
    m_newMatch.options.clear();
    m_matchList.rows.clear();
    for (auto* family :
         {&m_garage.family1, &m_garage.family2, &m_garage.family3, &m_garage.family9, &m_garage.family12})
        family->clear();
}

void iphoneMainMenu::onEnter() {
    Layer::onEnter();
    addTroubleMaker();
    // The Android side's yes/no answers come to this hub while it is on screen.
    YesNoAnswerTarget::set(this, [this](bool yes, int kind) { return answerYesNo(this, yes, kind); });
    // This and the two registrations above are undone in onExit. Anything added here needs its
    // counterpart there, or it outlives the hub's time on screen.
    listenForEndedSignIn(true);
}

void iphoneMainMenu::onExit() {
    // A car download still running belongs to no screen any more (see actionLoadingCancel).
    m_downloads.pendingCar = 0;
    removeTroubleMaker();
    YesNoAnswerTarget::clear(this);
    listenForEndedSignIn(false);
    Layer::onExit();
}

// ---------------------------------------------------------------------------------------------
// Left column

void iphoneMainMenu::initNewUI() {
    FBSocialObject::sharedInstance()->setFBHelperDelegate(this);
    m_socialStripOpen = false;
    m_accountForm.open = false;
    // A provisional value: initNewGame replaces it with the summary or the welcome screen before
    // init returns.
    m_currentScreen = kScreenNewMatch;

    const float w = m_winSize.width, h = m_winSize.height;
    if (Sprite* bg = Sprite::create("KVT_iPhone_Background@2x.png")) {
        // The centre lies 70 points left of the window's centre, half the width of the social
        // strip, so the picture also serves the area that opening the strip uncovers.
        bg->setPosition(w / 2 - 70, h / 2);
        addChild(bg);
        // The left column's part of the background again, above the screens (z 0) and below the
        // buttons: a screen that reaches under the column (the garage's slid first column, its
        // wide top bar) is hidden there.
        const Size size = bg->getContentSize();
        const float left = bg->getPositionX() - size.width / 2;
        // The cover runs from the picture's left edge to the divider, or to the picture's own
        // right edge if that comes first. With a window 568 wide and a picture 708 wide, the
        // picture's centre is at 214 and its left edge at -140, so the cover is 199 + 140 = 339
        // wide and ends at x 199.
        const float coverWidth = std::min(size.width, kLeftColumnRight - left);
        if (coverWidth > 0) {
            Sprite* cover = Sprite::create("KVT_iPhone_Background@2x.png", Rect(0, 0, coverWidth, size.height));
            cover->setPosition(left + coverWidth / 2, bg->getPositionY());
            cover->setName("leftColumnCover");
            addChild(cover, kLeftColumnCoverZ);
        }
    }

    // Invisible hot spots: the social strip toggle and the two social links left of the screen.
    auto hotSpot = [](float width, float height, std::function<void(Ref*)> cb) -> MenuItem* {
        Sprite* normal = Sprite::create("dummyBtn.png", Rect(0, 0, width, height));
        Sprite* pressed = Sprite::create("dummyBtn.png", Rect(0, 0, width, height));
        return MenuItemSprite::create(normal, pressed, nullptr, std::move(cb));
    };
    MenuItem* strip = hotSpot(60, 40, [this](Ref* s) { actionMoveRight(s); });
    strip->setPosition(30, h - 20);
    MenuItem* twitter = hotSpot(60, 60, [this](Ref* s) { actionTwitter(s); });
    twitter->setOpacity(120);
    // Off the window while the strip is closed. Once the hub has moved 140 to the right, the two
    // links at -110 and -40 appear at 30 and 100.
    twitter->setPosition(-110, h / 2.3f);
    MenuItem* instagram = hotSpot(60, 60, [this](Ref* s) { actionInstagram(s); });
    instagram->setOpacity(120);
    instagram->setPosition(-40, h / 2.3f);
    addChild(Menu::create({strip, twitter, instagram}), 2);

    m_newGameButton = MenuItemImage::create("KVT_0000_New-Game-Up@2x.png", "KVT_0001_New-Game-Down@2x.png",
                                            [this](Ref* s) { actionNewGame(s); });
    const Size ng = m_newGameButton->getContentSize();
    m_newGameButton->setPosition(5 + ng.width / 2, h / 2.2f);
    m_newGameButton->setName("newGameButton");

    MenuItem* howTo = MenuItemImage::create("KVT_0004_Button-HowTo@2x.png", "KVT_0004_Button-HowTo@2x.png",
                                            [this](Ref* s) { actionTutorial(s); });
    const Size ht = howTo->getContentSize();
    // The three small buttons share one row, their centres at 1, 2.5 and 4 button widths. With a
    // button 40 wide they land at x 40, 100 and 160.
    const Vec2 howToPos(ht.width, m_newGameButton->getPositionY() - 1.5f * ht.height);
    howTo->setPosition(howToPos);
    MenuItem* settings = MenuItemImage::create("KVT_0003_Button-Settings@2x.png", "KVT_0003_Button-Settings@2x.png",
                                               [this](Ref* s) { actionSettings(s); });
    settings->setPosition(howToPos.x + 1.5f * ht.width, howToPos.y);
    settings->setName("settingsButton");
    MenuItem* records = MenuItemImage::create("KVT_0002_Records@2x.png", "KVT_0002_Records@2x.png",
                                              [this](Ref* s) { actionRecord(s); });
    records->setPosition(howToPos.x + 3 * ht.width, howToPos.y);
    addChild(Menu::create({m_newGameButton, howTo, settings, records}), 2);

    // A plain sprite rather than a menu item: ccTouchEnded tests its box and opens the garage. It
    // starts as the blank car and keeps that picture while the car number is 0.
    m_garage.carPicture = Sprite::create("M_0003_Blank-Car@2x.png");
    m_garage.carPicture->setName("carPicture");
    m_garage.carPicture->setPosition(m_newGameButton->getPositionX() + 5, m_garage.carPicture->getContentSize().height);
    addChild(m_garage.carPicture, 2);
    const int car = ZUV_SharedClass::sharedInstance()->nCarType;
    if (car > 0) showCarPicture(car);
    buildSignedInName();
}

// ---------------------------------------------------------------------------------------------
// Screens and the entry decision

void iphoneMainMenu::initNewGame() {
    setTouchEnabled(true);
    m_settings.fromMenu = false;
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
    // Read before the flag is cleared below. It decides whether the hub opens on the round summary
    // or on the welcome screen, and a missing key counts as no round.
    const bool roundPending = settings->getBoolForKey(SettingsKeys::kMultiplayerScoreboard, false);

    // The layers must exist before the branch below, which moves two of them.
    buildScreens();
    buildPromoTile();

    if (roundPending) {
        m_currentScreen = kScreenSummary;
        // Cleared as soon as it is seen, so a hub made later opens on the welcome screen unless
        // the flag has been set again.
        settings->setBoolForKey(SettingsKeys::kMultiplayerScoreboard, false);
        // showPendingRound keeps the round until the service has it and submits it.
        m_welcomeScreen->setPositionX(m_winSize.width);
        // The two layers are placed directly, without layerTransition, because there is no earlier
        // screen to slide away while the hub is still being built.
        m_summary.screen->setPositionX(0);
        showPendingRound();
        // Leaving here skips the reset below, which would wipe the stored round values, and also
        // skips the loadGames call at the end.
        return;
    }
    m_currentScreen = kScreenWelcome;
    // Zeroes the scores and loose nuts of both players under the numbers 1 to 4, sixteen keys in
    // all, so that no values of an earlier match are carried over.
    for (int n = 1; n <= 4; ++n) {
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kUserScoreFmt, n).c_str(), 0.0f);
        settings->setFloatForKey(SettingsKeys::settingsKey(SettingsKeys::kOppScoreFmt, n).c_str(), 0.0f);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kUserLooseNutsFmt, n).c_str(), 0);
        settings->setIntegerForKey(SettingsKeys::settingsKey(SettingsKeys::kOppLooseNutsFmt, n).c_str(), 0);
    }
    ZUV_SharedClass::sharedInstance()->matchDetailScores.clear();
    if (isSignedIn()) loadGames();
}

// The screen number becomes the layer's tag. layerTransition finds the screen in view by that tag
// and reads the new screen's number back from it, so a number must not be shared with another
// child of the hub. A screen out of view waits one window width to the right.
Layer* iphoneMainMenu::addScreen(int screen, bool inView, int z) {
    Layer* layer = Layer::create();
    layer->setContentSize(m_winSize);
    layer->setPosition(inView ? 0.0f : m_winSize.width, 0.0f);
    addChild(layer, z, screen);
    return layer;
}

Sprite* iphoneMainMenu::addTopBarWithBack(Layer* screen, const std::string& barImage, bool backAtRightEnd) {
    Sprite* bar = Sprite::create(barImage);
    const Size barSize = bar->getContentSize();
    bar->setPosition(m_winSize.width - barSize.width / 2, m_winSize.height - barSize.height / 2);
    screen->addChild(bar, 1);

    MenuItem* back = MenuItemSprite::create(Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)),
                                            Sprite::create("dummyBtn.png", Rect(0, 0, 90, 40)), nullptr,
                                            [this](Ref* s) { actionBackWithoutLoading(s); });
    // Puts the 90-wide hot spot flush with one end of the bar. With a window 568 wide and a bar
    // 400 wide, the bar's centre is at 368 and the offset is 155: the left spot covers x 168 to
    // 258, the right one 478 to 568.
    const float endOffset = barSize.width / 2 - 45;
    back->setPosition(bar->getPositionX() + (backAtRightEnd ? endOffset : -endOffset), bar->getPositionY());
    // Built from the screen's tag, for example "back8" on the search result screen, so the layer
    // has to come from addScreen first.
    back->setName("back" + std::to_string(screen->getTag()));
    screen->addChild(Menu::create({back}), 1);
    return bar;
}

// Every layer is made before any content is built, so a builder may refer to another screen's
// layer. Only the welcome screen starts in view.
void iphoneMainMenu::buildScreens() {
    m_welcomeScreen = addScreen(kScreenWelcome, true);
    m_matchList.screen = addScreen(kScreenMatchList, false);
    m_match.screen = addScreen(kScreenMatch, false);
    m_summary.screen = addScreen(kScreenSummary, false);
    m_newMatch.screen = addScreen(kScreenNewMatch, false);
    m_garage.screen = addScreen(kScreenGarage, false);
    m_fbFriends.screen = addScreen(kScreenFBFriends, false);
    m_search.resultScreen = addScreen(kScreenSearchResult, false);
    m_settings.screen = addScreen(kScreenSettings, false);
    m_records.screen = addScreen(kScreenRecords, false);
    m_noConnectionScreen = addScreen(kScreenNoConnection, false);

    buildWelcomeScreen();
    buildMatchListScreen();
    buildMatchScreen();
    buildSummaryScreen();
    buildNewMatchScreen();
    buildGarageScreen();
    buildFBFriendsScreen();
    buildSearchResultScreen();
    buildSettingsScreen();
    buildRecordsScreen();
    buildNoConnectionScreen();
}

// The result is nullptr both when no child has that tag and when the child is not a Layer.
Layer* iphoneMainMenu::screenLayer(int screen) const { return dynamic_cast<Layer*>(getChildByTag(screen)); }

bool iphoneMainMenu::isSignedIn() const {
    // The default is the same value that marks a signed-out player, so a settings store without a
    // name counts as signed out.
    return UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone) !=
           SettingsKeys::kUserNameNone;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void iphoneMainMenu::actionNewGame(Ref*) {
    layerTransition(m_newMatch.screen);
    setTouchEnabled(true);
}

void iphoneMainMenu::actionTutorial(Ref*) { SceneRegistry::requestNextScene(kNextSceneTutorial); }

void iphoneMainMenu::actionSinglePlayerGame(Ref*) {
    MainMenuServices::logEvent("Single Player Riv Uvazs");
    UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
    SceneRegistry::requestNextScene(kNextScenePitStop);
}

void iphoneMainMenu::actionTwitter(Ref*) {
    MainMenuServices::logEvent("Twitter Tapped");
    FBHelperDelegate::openURL(BuildSettings::twitterUrl());
}

void iphoneMainMenu::actionInstagram(Ref*) {
    MainMenuServices::logEvent("Instagram Tapped");
    FBHelperDelegate::openURL(BuildSettings::instagramUrl());
}

void iphoneMainMenu::actionMoveRight(Ref*) {
    m_socialStripOpen = !m_socialStripOpen;
    const float dx = m_socialStripOpen ? kSocialStripWidth : -kSocialStripWidth;
    // The hub itself moves, so the column, the screens and an open overlay travel together. Touch
    // code therefore converts points to the hub's own coordinates.
    runAction(MoveBy::create(kSocialStripTime, Vec2(dx, 0)));
}

// Cancel hides the overlay and ends the car download in progress: its answers, when they come,
// are still stored but choose no car and show no message.
void iphoneMainMenu::actionLoadingCancel(Ref*) {
    m_downloads.pendingCar = 0;
    hideLoading();
}

// ---------------------------------------------------------------------------------------------
// Screen change

void iphoneMainMenu::layerTransition(Layer* target) {
    if (!target) return;
    // This step and the next clean up after the screen being left, so they must run while
    // m_currentScreen still holds its number.
    if (m_currentScreen == kScreenMatch) hideTroubleMakerMarkers();
    if (m_currentScreen == kScreenSettings) closeAccountForm();

    Node* current = getChildByTag(m_currentScreen);
    // Offline, the no-connection screen takes the match list's place before anything is compared
    // or moved, so m_currentScreen ends up as 13, not 2. Asking for the list again while still
    // offline makes target and current the same layer, the case handled below.
    if (target == m_matchList.screen && !FBHelperDelegate::isConnected()) target = m_noConnectionScreen;
    auto drop = [this] {
        // The screen in view drops down, then parks off the right edge.
        return Sequence::create(MoveBy::create(kTransitionTime, Vec2(0, -m_winSize.height)),
                                CallFuncN::create([this](Node* n) { layerTransitionEnd(n); }));
    };
    // A change may come while the last one still runs: each layer first stops its slide and takes
    // the place that slide would have left it in, so the moves below always start from there.
    if (current) {
        current->stopAllActions();
        current->setPosition(0, 0);
    }
    if (current == target) {
        // The screen in view drops and slides in again: one sequence, because two moves running on
        // one layer would each start from where they found it and leave it off the screen.
        target->runAction(Sequence::create(drop(), MoveBy::create(kTransitionTime, Vec2(-m_winSize.width, 0))));
    } else {
        if (current) current->runAction(drop());
        // The target may still be dropping from an earlier change. Stopping it also cancels its
        // layerTransitionEnd, so the waiting position at the right edge has to be set by hand.
        target->stopAllActions();
        target->setPosition(m_winSize.width, 0);
        target->runAction(Sequence::create(DelayTime::create(kTransitionTime),
                                           MoveBy::create(kTransitionTime, Vec2(-m_winSize.width, 0))));
    }
    // Set at once, while the slides still run: touches go to the new screen from here on, and a
    // change that follows immediately treats it as the one in view. The tag is read from target
    // because the offline case may have replaced it.
    m_currentScreen = target->getTag();
}

void iphoneMainMenu::layerTransitionEnd(Node* layer) {
    // Completes the drop: a layer that started at (0, 0) is now at (0, -height), and adding the
    // window size parks it at (width, 0), out of view at the right.
    layer->setPosition(layer->getPosition() + Vec2(m_winSize.width, m_winSize.height));
}

// A negative x means the garage's list has been slid to the left. Back then slides it home first.
// Without a list the answer is false.
bool iphoneMainMenu::garageSlidLeft() const { return m_garage.list && m_garage.list->getPositionX() < 0; }

void iphoneMainMenu::actionBackWithoutLoading(Ref* sender) {
    // With a current list, Back can show it as it stands. Otherwise the other back operation runs,
    // which loads the games again for a signed-in player.
    if (!m_matchList.current) {
        actionBackToGameScreen(sender);
        return;
    }
    layerTransition(m_matchList.screen);
    if (isSignedIn()) {
        if (garageSlidLeft()) slideGarageBack();
        hideRematchButton();
    } else if (garageSlidLeft()) {
        slideGarageBack();
    } else {
        layerTransition(m_welcomeScreen);
    }
}

void iphoneMainMenu::actionBackToGameScreen(Ref*) {
    if (isSignedIn()) {
        // Back undoes one level at a time: a slid garage list returns to its place and nothing is
        // loaded. Only when it is not slid does a signed-in player get the games loaded, or a
        // signed-out one the welcome screen.
        if (garageSlidLeft())
            slideGarageBack();
        else
            loadGames();
        hideRematchButton();
    } else if (garageSlidLeft()) {
        slideGarageBack();
    } else {
        layerTransition(m_welcomeScreen);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading overlay

void iphoneMainMenu::showLoading() {
    // Removing an overlay that is already up keeps it to one at a time and starts the give-up
    // delay anew for the latest request.
    removeChildByTag(kLoadingTag);
    // The hub's own touches and the New Game button are switched off together, and hideLoading has
    // to restore both.
    setTouchEnabled(false);
    if (m_newGameButton) m_newGameButton->setEnabled(false);

    LayerColor* overlay = LayerColor::create(Color4B{0, 0, 0, 120}, m_winSize.width, m_winSize.height);
    const Vec2 centre(m_winSize.width / 2, m_winSize.height / 2);
    if (Sprite* bg = Sprite::create("KVT_0001_Loaging-BG@2x.png")) {
        bg->setPosition(centre);
        overlay->addChild(bg);
    }
    MenuItem* cancel = MenuItemImage::create("loadingCancel.png", "loadingCancelP.png",
                                             [this](Ref* s) { actionLoadingCancel(s); });
    cancel->setPosition(centre + Vec2(77, 75));
    overlay->addChild(Menu::create({cancel}));
    if (Sprite* spinner = Sprite::create("KVT_0000_Loading-Lugnut_Spin@2x.png")) {
        spinner->setPosition(centre + Vec2(0, 35));
        spinner->runAction(RepeatForever::create(RotateBy::create(1.5f, 360.0f)));
        overlay->addChild(spinner);
    }
    // A service that holds its answers never keeps the hub covered: the overlay gives up after a
    // few seconds of frames and the answers, when they come, still update the screens.
    overlay->runAction(
        Sequence::create(DelayTime::create(kLoadingGiveUpSeconds), CallFunc::create([this] { loadingGaveUp(); })));
    // At z 102 the overlay lies above the trouble maker chooser (101) and the promotion tile (10).
    addChild(overlay, kOverlayZ, kLoadingTag);
}

void iphoneMainMenu::hideLoading() {
    setTouchEnabled(true);
    if (m_newGameButton) m_newGameButton->setEnabled(true);
    // The give-up delay runs on the overlay itself, so it ends with the overlay and loadingGaveUp
    // does not fire after an answer that came in time.
    removeChildByTag(kLoadingTag);
}

// ---------------------------------------------------------------------------------------------
// Touches

bool iphoneMainMenu::touchInRect(const Vec2& point, const Vec2& centre, const Size& size) {
    // The edges do not count as inside. A width of 60 centred on x 100 takes points strictly
    // between 70 and 130, and a size of zero takes none.
    return centre.x - size.width / 2 < point.x && point.x < centre.x + size.width / 2 &&
           centre.y - size.height / 2 < point.y && point.y < centre.y + size.height / 2;
}

bool iphoneMainMenu::ccTouchBegan(Touch* touch, Event*) {
    routeTouch(kTouchBegan, touch);
    // Claiming each touch is what brings its later phases to this layer. As touches are not
    // swallowed, other listeners can still receive them.
    return true;
}

void iphoneMainMenu::ccTouchMoved(Touch* touch, Event*) { routeTouch(kTouchMoved, touch); }

void iphoneMainMenu::ccTouchEnded(Touch* touch, Event*) {
    // Keep the hub alive through handlers that replace the scene.
    RefPtr<iphoneMainMenu> self(this);
    routeTouch(kTouchEnded, touch);
    // Tested after the screen's own handler and whichever screen is in view. Only the point where
    // the touch ends counts, not where it began.
    if (m_garage.carPicture &&
        m_garage.carPicture->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
        actionGotoGarage(nullptr);
}

void iphoneMainMenu::ccTouchCancelled(Touch* touch, Event*) {
    // Cleared before routing, so a handler that looks at the flag does not take a cancelled touch
    // for a tap.
    m_touchIsTap = false;
    routeTouch(kTouchCancelled, touch);
}

void iphoneMainMenu::routeTouch(int phase, Touch* touch) {
    // Screens without a case here, such as the welcome and settings screens, get no raw touches.
    // The records screen gets them only while its top lists are in view.
    switch (m_currentScreen) {
        case kScreenMatchList: touchInMyGamesScreen(phase, touch); break;
        case kScreenMatch: touchInMatchScreen(phase, touch); break;
        case kScreenSummary: touchInSummaryScreen(phase, touch); break;
        case kScreenNewMatch: touchInNewgameScreen(phase, touch); break;
        case kScreenGarage: touchInGarageScreen(phase, touch); break;
        case kScreenFBFriends: touchInFBFriendsScreen(phase, touch); break;
        case kScreenRecords:
            if (recordsTopListsInView()) touchInRecordScreec(phase, touch);
            break;
        default: break;
    }
}

bool iphoneMainMenu::trackTap(int phase, Touch* touch, Node* draggedList) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    // A list directly inside a scroll view is dragged through that view, which keeps it within its
    // ends. Any other node is moved by hand without limits, and nullptr tracks the tap alone.
    auto* scroll = draggedList ? dynamic_cast<ScrollView*>(draggedList->getParent()) : nullptr;
    switch (phase) {
        case kTouchBegan:
            m_lastTouchPoint = point;
            m_touchIsTap = true;
            return false;
        case kTouchMoved: {
            const float dy = point.y - m_lastTouchPoint.y;
            if (scroll)
                scroll->dragBy(Vec2(0, dy));
            else if (draggedList)
                draggedList->setPositionY(draggedList->getPositionY() + dy);
            // The step since the last event is tested, not the whole path. One step of 1.5 points
            // ends the tap for the rest of the touch, while five steps of 0.8 leave it a tap after
            // 4 points. Sideways movement has no effect.
            if (dy > 1 || dy < -1) m_touchIsTap = false;
            // Moved along with every event, so that dy is the distance since the previous one and
            // the list follows the finger without adding the same movement twice.
            m_lastTouchPoint = point;
            return false;
        }
        case kTouchCancelled:
            if (scroll) scroll->relax();
            return false;
        default:
            // An ended touch arrives here. Its end point stays in m_lastTouchPoint, and the answer
            // is true if no step since the touch began was too long.
            m_lastTouchPoint = point;
            if (scroll) scroll->relax();
            return m_touchIsTap;
    }
}
