/*
 * Shows the results over a finished stop: it builds the picture, plays an entrance, reveals the
 * times after a delay and then lets the player compare bests, replay, share or leave.
 * initUIForSPMode() builds everything once and schedules showTimes(), which has the host record
 * the stop before the bests are read again. The stop's times come from the parent node through
 * ResultsHost, while bests, counters and unlocked cars live in ZUV_SharedClass. The layer must
 * therefore be a child of its host before the screen is built.
 */
#include "results/iphoneResults.h"

#include <cfloat>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "layout/GSLayoutParser.h"
#include "layout/GSSceneMgr.h"
#include "results/ResultsHost.h"
#include "social/FBSocialObject.h"
#include "state/BuildSettings.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

constexpr const char* kLayoutFile = "iphoneSingleSummary.xaml";
constexpr const char* kBackground = "Single-Player-_0000_Layer-1@2x.png";
constexpr const char* kFont = "iphoneFnt.fnt";
constexpr const char* kStartText = " 0:00.000";
constexpr const char* kBadge = "iphoneNewRecord.png";
constexpr int kLayoutMenuTag = GSSceneMgr::kLayoutMenuTag;
constexpr int kReplayMenuTag = 9901;
constexpr int kLabelZ = 40;
constexpr int kBestLabelZ = 60;
constexpr int kLabelsLayerZ = 30;
constexpr int kUnlockPictureZ = 70;
// startLugNutRating() adds 0 to 4 to this, so the nut icons are the children with tags 7 to 11.
constexpr int kFirstLugIcon = 7;
constexpr int kLugIcons = 5;
// How long each unlock card stays up unless a tap skips it.
constexpr float kUnlockCardTime = 2.5f;
// The unlock cards' strip, under the split and best columns (16..382 wide, 10..54 high): no
// time label is there, so a card never hides one.
constexpr float kUnlockCardX = 199.0f;
constexpr float kUnlockCardY = 32.0f;
// The new-record badge covers the "THIS STOP" caption of the total panel, level with the total.
constexpr float kBadgeOffsetWidths = 1.71f;
constexpr float kBadgePulseScale = 1.1f;
// One key for scheduling and unscheduling, so showNextUnlockCard() can cancel the timer it set for
// the card before.
constexpr const char* kNextUnlockCard = "nextUnlockCard";
constexpr const char* kOnlineHintText = "Sign in under Settings to set online bests.";
constexpr const char* kHintFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr float kHintFontSize = 9.0f;
constexpr float kHintWidth = 120.0f;
constexpr float kHintHeight = 28.0f;  // two lines
constexpr float kHintX = 320.0f;      // between BEST and the first split, in the best column
constexpr float kHintY = 226.0f;

// Split label heights, indexed by slot (slot 0, the total, has its own place).
constexpr float kSplitY[iphoneResults::kSlots] = {0, 195, 170, 145, 120, 95, 70};

std::string formatTime(float t) {
    char buffer[32];
    ZUV_SharedClass::sharedInstance()->convertToTime(buffer, t);
    return buffer;
}

void printOption(const char* description) { std::printf("DEBUG: Opt: %s\n", description); }

}  // namespace

iphoneResults* iphoneResults::create() { return createAutoreleased<iphoneResults>(); }

bool iphoneResults::init() {
    if (!Layer::init()) return false;
    FBSocialObject::sharedInstance()->setFBHelperDelegate(this);
    totalLabelScale = 0.75f;
    splitLabelScale = 0.42f;
    labelsLayer = Layer::create();
    // Hidden from the start, so the labels can be created and filled during the entrance and then
    // appear together in showTimes().
    labelsLayer->setVisible(false);
    addChild(labelsLayer, kLabelsLayerZ);
    return true;
}

// Looked up anew on each call. The result is null without a parent or when the parent is no
// ResultsHost, and callers have to test for that.
ResultsHost* iphoneResults::pitStop() const { return dynamic_cast<ResultsHost*>(getParent()); }

float iphoneResults::currentTime(int slot) const {
    const ResultsHost* game = pitStop();
    return game ? game->resultsTime(slot) : 0.0f;
}

// The tests run from the slowest time to the fastest, so each needs only its lower bound. A stop
// of 12.5 s fails the first two, meets 12.001 and earns three nuts; 11.0 s falls through to five.
int iphoneResults::lugNutRating(float t) {
    // Compared in the stop's own float precision: a stop of exactly 15.001 s earns two nuts
    // (widened to double, 15.001f would read as 15.0010004 and fall to one).
    if (t > 15.001f) return 1;
    if (t >= 13.001f) return 2;
    if (t >= 12.001f) return 3;
    if (t >= 11.1f) return 4;
    return 5;
}

// Infinity fails the test and reads "none", and so does NaN, as a comparison with it is false.
std::string iphoneResults::localBestText(float t) { return t <= FLT_MAX ? formatTime(t) : std::string("none"); }

// The margin just below zero lets 0 itself, or a value rounded slightly under it, print as a time.
// Clearly negative or huge values read "none".
std::string iphoneResults::onlineBestText(float t) {
    return (t > -0.001f && t < 2147483.75f) ? formatTime(t) : std::string("none");
}

void iphoneResults::initUIForSPMode() {
    // A second run would add every child again and count the same stop twice through
    // gameCenterAchievements().
    if (bBuilt) return;
    bBuilt = true;
    const Size win = Director::getInstance()->getWinSize();

    Sprite* background = Sprite::create(kBackground);
    background->setPosition(background->getContentSize().width / 2, win.height / 2);
    addChild(background);

    GSLayoutParser parser;
    parser.parseLayout(kLayoutFile);
    GSSceneMgr::initSpritesInNode([this](Ref* sender) { redirector(sender); }, "iphoneResults", this, parser.items, 0,
                                  static_cast<int>(parser.items.size()));

    // Comes before the badge, which is placed relative to the total's label. This call also counts
    // the stop and unlocks cars.
    setLabelsForNormalMode();

    LabelBMFont* total = currentLabels[0];
    newRecordBadge = Sprite::create(kBadge);
    const Size badge = newRecordBadge->getContentSize();
    newRecordBadge->setPosition(total->getPositionX() - badge.width * kBadgeOffsetWidths, total->getPositionY());
    // Transparent until flashNewRecord() fades it in.
    newRecordBadge->setOpacity(0);
    labelsLayer->addChild(newRecordBadge, kLabelZ);

    initBestTimesForNormalMode();
    // The buttons stay disabled until this fires. Leaving earlier would unschedule it, and the
    // stop would never be recorded.
    scheduleOnce([this](float dt) { showTimes(dt); }, "showTimes", kRevealDelay);

    setTouchEnabled(true);
    startLugNutRating();

    // A first reading to fill the best column; showTimes() repeats it once the stop has been
    // recorded.
    readBestTimes();

    // The tabs are found by tag among the children, so this has to follow initSpritesInNode().
    // Either may be null, and the code that uses them tests for it.
    localTab = dynamic_cast<Sprite*>(getChildByTag(3));
    onlineTab = dynamic_cast<Sprite*>(getChildByTag(4));
    if (onlineTab) onlineTab->setVisible(false);

    getLocalTimesNormal();
    animateResults();
    addReplayButton(win);
    // A record flash asked for before the screen existed shows now.
    if (bNewRecord) flashNewRecord();
}

void iphoneResults::addReplayButton(const Size& win) {
    LabelTTF* text = LabelTTF::create("REPLAY", "fonts/Akzidenz Grotesk Light.ttf", 16);
    // Without the text there is no button. showTimes() looks for the menu by its tag and copes
    // when it is absent.
    if (!text) return;
    text->setColor(Color3B{255, 220, 0});
    MenuItemLabel* replay = MenuItemLabel::create(text, [this](Ref*) {
        if (ResultsHost* game = pitStop()) game->watchReplay();
    });
    replay->setName("replayButton");
    replay->setPosition(win.width - 48, 16);
    Menu* menu = Menu::create({replay});
    // With the menu at the origin, the item's position counts from the layer's own corner.
    menu->setPosition(0, 0);
    // Shown with the times: the stop's records are written at the reveal, before it may be left.
    menu->setVisible(false);
    menu->setEnabled(false);
    addChild(menu, kLabelZ, kReplayMenuTag);
}

void iphoneResults::setLabelsForNormalMode() {
    auto makeLabel = [this](float x, float y, float scale, const Color3B& colour) {
        LabelBMFont* label = LabelBMFont::create(kStartText, kFont);
        // Anchored at the right edge, so times of different widths line up at their last digit.
        label->setAnchorPoint(Vec2(1.0f, 0.5f));
        label->setPosition(x, y);
        label->setScale(scale);
        label->setColor(colour);
        labelsLayer->addChild(label, kLabelZ);
        return label;
    };
    const Color3B red{255, 0, 0}, green{0, 255, 0};
    // Slot 0 is the total and stands apart, larger and red; slots 1 to 6 take their heights from
    // kSplitY.
    currentLabels[0] = makeLabel(245, 271, totalLabelScale, red);
    for (int slot = kSlots - 1; slot >= 1; --slot)
        currentLabels[slot] = makeLabel(220, kSplitY[slot], splitLabelScale, green);

    currentLabels[0]->setString(formatTime(currentTime(0)));
    // Runs once per screen, since the build is guarded by bBuilt. Cars unlocked here are already
    // in the list when showUnlockPictures() reads it at the reveal.
    gameCenterAchievements();
    for (int slot = kSlots - 1; slot >= 1; --slot) currentLabels[slot]->setString(formatTime(currentTime(slot)));
}

void iphoneResults::initBestTimesForNormalMode() {
    auto makeLabel = [this](float y, float scale, const Color3B& colour) {
        LabelBMFont* label = LabelBMFont::create(kStartText, kFont);
        label->setAnchorPoint(Vec2(1.0f, 0.5f));
        label->setPosition(370, y);
        label->setScale(scale);
        label->setColor(colour);
        labelsLayer->addChild(label, kBestLabelZ);
        return label;
    };
    // 0.75 - 0.35 = 0.40, so the best total is drawn slightly smaller than the splits at 0.42, to
    // fit its column beside the large current total.
    bestLabels[0] = makeLabel(260, totalLabelScale - 0.35f, Color3B{255, 0, 0});
    for (int slot = kSlots - 1; slot >= 1; --slot)
        bestLabels[slot] = makeLabel(kSplitY[slot], splitLabelScale, Color3B{0, 255, 0});

    // Online bests come from online matches: a player who is not signed in is told how to get them.
    onlineHint = LabelTTF::create(kOnlineHintText, kHintFont, kHintFontSize, Size(kHintWidth, kHintHeight),
                                  TextAlignment::Center);
    onlineHint->setPosition(kHintX, kHintY);
    onlineHint->setColor(Color3B{200, 210, 220});
    // Only getOnlineTimesNormal() turns the hint on, and only for a player who is not signed in.
    onlineHint->setVisible(false);
    onlineHint->setName("onlineSignInHint");
    labelsLayer->addChild(onlineHint, kBestLabelZ);
}

// Shows as many nut icons as the total time earns and hides the others. The earned ones spin in
// one after another.
void iphoneResults::startLugNutRating() {
    const int count = lugNutRating(currentTime(0));
    for (int i = 0; i < kLugIcons; ++i) {
        Node* icon = getChildByTag(kFirstLugIcon + i);
        if (!icon) continue;
        if (i >= count) {
            icon->setVisible(false);
            continue;
        }
        icon->setVisible(true);
        const Size size = icon->getContentSize();
        // The layout placed the icon by its top-left corner; turning about its centre must not move it.
        const Vec2 anchor = icon->getAnchorPoint();
        // For a 20 by 20 icon anchored at its top-left corner (0, 1), this moves the position by
        // +10 and -10, exactly to the centre the new anchor refers to.
        icon->setPosition(icon->getPositionX() + size.width * (0.5f - anchor.x),
                          icon->getPositionY() + size.height * (0.5f - anchor.y));
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        icon->setOpacity(0);
        icon->setScale(2.0f);
        // The icons start 0.6 s apart, the first at 1.2 s and the fifth at 3.6 s. Fade and shrink
        // take 0.2 s, while the spin makes eight full turns in 0.8 s.
        icon->runAction(Sequence::create(DelayTime::create(1.2f + 0.6f * static_cast<float>(i)),
                                         Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.2f, 1.0f),
                                                       RotateBy::create(0.8f, 2880.0f))));
    }
}

// Switches the menu's items rather than the menu itself. Each item is disabled as well as hidden,
// so an invisible button can't be pressed; children that are no menu items only change visibility.
void iphoneResults::setLayoutMenuShown(bool shown) {
    Node* layoutMenu = getChildByTag(kLayoutMenuTag);
    if (!layoutMenu) return;
    for (Node* child : layoutMenu->getChildren()) {
        child->setVisible(shown);
        if (auto* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(shown);
    }
}

void iphoneResults::animateResults() {
    // The buttons come back in showTimes(), together with the times.
    setLayoutMenuShown(false);
    for (int tag : {1, 3, 4, 5}) {
        Node* image = getChildByTag(tag);
        if (!image) continue;
        // The final place must be read before the image is moved one width to the left, because
        // the slide ends there.
        const Vec2 home = image->getPosition();
        image->setPositionX(home.x - image->getContentSize().width);
        image->runAction(Sequence::create(DelayTime::create(0.25f), MoveTo::create(0.2f, home)));
    }
    for (int tag : {0, 2}) {
        Node* image = getChildByTag(tag);
        if (!image) continue;
        // Scaling works about the anchor, so with the top-left corner fixed the panel unfolds
        // downward. It starts at 0.75 s, after the images above have come to rest at 0.45 s.
        image->setAnchorPoint(Vec2(0.0f, 1.0f));
        image->setScaleY(0.0f);
        image->runAction(Sequence::create(DelayTime::create(0.75f), ScaleTo::create(0.2f, 1.0f, 1.0f)));
    }
}

void iphoneResults::showTimes(float) {
    // Recording a stop must happen once, so a repeated call ends here.
    if (bRevealed) return;
    bRevealed = true;
    setLayoutMenuShown(true);
    labelsLayer->setVisible(true);
    // Has to come before readBestTimes(), or the best column would still show the values from
    // before this stop.
    if (ResultsHost* game = pitStop()) game->doCheckingScores();
    if (auto* replay = dynamic_cast<Menu*>(getChildByTag(kReplayMenuTag))) {
        replay->setVisible(true);
        replay->setEnabled(true);
    }
    // The check may have made this stop a best: the BEST column shows it beside NEW RECORD!.
    readBestTimes();
    // Touches are accepted during the entrance, so the player may already have chosen the online
    // tab; the refresh keeps that choice.
    if (onlineTab && onlineTab->isVisible())
        getOnlineTimesNormal();
    else
        getLocalTimesNormal();
    showUnlockPictures();
}

// Copies the bests into the screen's own arrays, which then stay as they are until the next call.
// The local splits are stored without the total, so slot 1 comes from component 0 and slot 6 from
// component 5; the online array has the total at index 0 like the slots.
void iphoneResults::readBestTimes() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    localBestTimes[0] = shared->maPitStopTimes[0];
    for (int i = 1; i < kSlots; ++i) localBestTimes[i] = shared->maComponentTimes[i - 1];
    for (int i = 0; i < kSlots; ++i) onlineBestTimes[i] = shared->maOnlineBestTimes[i];
}

void iphoneResults::flashNewRecord() {
    // Remembered even when there is no badge yet, because initUIForSPMode() checks the flag at its
    // end and calls this again.
    bNewRecord = true;
    if (!newRecordBadge) return;
    // The badge beside the current total fades in and keeps pulsing.
    newRecordBadge->stopAllActions();
    newRecordBadge->setOpacity(0);
    newRecordBadge->setScale(1.0f);
    newRecordBadge->runAction(FadeIn::create(0.25f));
    // Runs beside the fade as an action of its own: up to 1.1 and back, 0.8 s a round, without
    // end.
    newRecordBadge->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, kBadgePulseScale), ScaleTo::create(0.4f, 1.0f))));
}

// Creates a hidden card for each unlocked car and starts the show. The host's list is used when
// there is a host, otherwise the names this screen collected itself.
void iphoneResults::showUnlockPictures() {
    const ResultsHost* game = pitStop();
    const std::vector<std::string>& names = game ? game->unlockedCarPictures() : unlockedNames;
    for (const std::string& name : names) {
        Sprite* card = Sprite::create(name);
        card->setPosition(kUnlockCardX, kUnlockCardY);
        card->setVisible(false);
        card->setName(name);
        addChild(card, kUnlockPictureZ);
        unlockPictures.push_back(card);
    }
    // -1 stands for "before the first card"; showNextUnlockCard() steps it to 0.
    shownUnlockCard = -1;
    showNextUnlockCard();
}

// Reached from the timer and from a tap on the card. With two cards the index runs -1, 0, 1, 2,
// and at 2 nothing is shown or scheduled any more.
void iphoneResults::showNextUnlockCard() {
    // After a tap the old card's timer is still pending and would cut the next card short.
    unschedule(kNextUnlockCard);
    if (shownUnlockCard >= 0 && shownUnlockCard < int(unlockPictures.size())) {
        Sprite* done = unlockPictures[size_t(shownUnlockCard)];
        done->stopAllActions();
        done->setVisible(false);
    }
    // Never goes past the number of cards, so further calls at the end change nothing.
    if (shownUnlockCard < int(unlockPictures.size())) ++shownUnlockCard;
    if (shownUnlockCard >= int(unlockPictures.size())) return;
    // One card at a time in the strip under the times: pop in, hold, then the next one.
    Sprite* card = unlockPictures[size_t(shownUnlockCard)];
    card->setVisible(true);
    card->setOpacity(0);
    card->setScale(0.5f);
    card->runAction(Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.2f, 1.0f)));
    scheduleOnce([this](float) { showNextUnlockCard(); }, kNextUnlockCard, kUnlockCardTime);
}

// Null before the show starts, after its last card and when no car was unlocked.
Sprite* iphoneResults::shownUnlockPicture() const {
    if (shownUnlockCard < 0 || shownUnlockCard >= int(unlockPictures.size())) return nullptr;
    return unlockPictures[size_t(shownUnlockCard)];
}

// Adds a card only when unlockCarNumber() answers true. The picture goes into this screen's list
// and, if there is a host, into the host's list, which showUnlockPictures() prefers.
void iphoneResults::unlockAndReport(int car, const char* picture) {
    if (!ZUV_SharedClass::sharedInstance()->unlockCarNumber(car)) return;
    unlockedNames.emplace_back(picture);
    if (ResultsHost* game = pitStop()) game->addCarToArray(picture);
}

// Updates the stop counter and the streaks and asks for every car whose condition is met. It must
// run once per stop, as each call moves the counters on.
void iphoneResults::gameCenterAchievements() {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    const float t = currentTime(0);
    // The counter moves in steps of two. Counted from 0 by this method alone, it passes 10 at the
    // sixth stop (12), 17 at the ninth (18) and 19 at the tenth (20).
    shared->nCompletedPit += 2;
    const int n = shared->nCompletedPit;

    if (n > 17) unlockAndReport(4, "iphoneUnlockCar4.png");
    if (n > 10) unlockAndReport(1, "iphoneUnlockCar1.png");
    if (n > 0) unlockAndReport(2, "iphoneUnlockCar2.png");
    if (n > 19) unlockAndReport(11, "iphoneUnlockCar11.png");
    // The limits build on each other: a stop of 13.5 s asks for cars 7, 12 and 8, but not 9. The
    // order of the calls is also the order of the cards.
    if (t < 20) unlockAndReport(7, "iphoneUnlockCar7.png");
    if (t < 16) unlockAndReport(12, "iphoneUnlockCar12.png");
    if (t < 14) unlockAndReport(8, "iphoneUnlockCar8.png");
    if (t < 13) unlockAndReport(9, "iphoneUnlockCar9.png");

    // A streak counts stops in a row, so one stop at or above its limit sets it back to 0.
    if (t < 11.1f)
        shared->nPit11Secs3InARow += 1;
    else
        shared->nPit11Secs3InARow = 0;
    if (t < 15) {
        shared->nPit15Secs5InARow += 1;
        // Above 4 means the fifth stop in a row under 15 s, and every further one while the streak
        // lasts.
        if (shared->nPit15Secs5InARow > 4) unlockAndReport(5, "iphoneUnlockCar5.png");
    } else {
        shared->nPit15Secs5InARow = 0;
    }
    if (t < 12)
        shared->nPit12Secs5InARow += 1;
    else
        shared->nPit12Secs5InARow = 0;

    // Kept last, when the counters, streaks and unlocks of this stop are all up to date.
    shared->saveValuesFromSaveFile();
}

void iphoneResults::getLocalTimesNormal() {
    for (int i = 0; i < kSlots; ++i)
        if (bestLabels[i]) bestLabels[i]->setString(localBestText(localBestTimes[i]));
    if (onlineHint) onlineHint->setVisible(false);
}

void iphoneResults::getOnlineTimesNormal() {
    for (int i = 0; i < kSlots; ++i)
        if (bestLabels[i]) bestLabels[i]->setString(onlineBestText(onlineBestTimes[i]));
    // The default is the same value that marks "no user", so a name never written and one set to
    // that mark both count as not signed in.
    const bool signedIn = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName,
                                                                      SettingsKeys::kUserNameNone) !=
                          SettingsKeys::kUserNameNone;
    if (onlineHint) onlineHint->setVisible(!signedIn);
}

// Switches the best column to the tapped tab. Visibility is not part of the hit test, because the
// tab to switch to is the hidden one. Should the two areas overlap, the local tab wins.
void iphoneResults::checkTouchedButton(const Vec2& point) {
    if (localTab && localTab->boundingBox().containsPoint(point)) {
        localTab->setVisible(true);
        if (onlineTab) onlineTab->setVisible(false);
        getLocalTimesNormal();
    } else if (onlineTab && onlineTab->boundingBox().containsPoint(point)) {
        onlineTab->setVisible(true);
        if (localTab) localTab->setVisible(false);
        getOnlineTimesNormal();
    }
}

void iphoneResults::ccTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    for (Touch* touch : touches) {
        // The tabs and the unlock cards are children of this layer, so the touch is brought into
        // its coordinates before it is compared with their boxes.
        const Vec2 point = convertToNodeSpace(touch->getLocation());
        // A tap on the unlock card in view skips to the next one.
        if (Sprite* card = shownUnlockPicture(); card && card->boundingBox().containsPoint(point)) {
            showNextUnlockCard();
            // The card uses up the tap, so a tab beneath it doesn't react as well.
            continue;
        }
        checkTouchedButton(point);
    }
}

// All the layout's buttons arrive here and are told apart by their tag; a sender that is no node
// or has another tag is ignored.
void iphoneResults::redirector(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kTagFacebook: B2iphoneSPFbUp(); break;
        case kTagTwitter: B2iphoneSPTUp(); break;
        case kTagRetry: B2iphoneRetryUp(); break;
        case kTagQuit: B2iphoneQuitUp(); break;
        default: break;
    }
}

void iphoneResults::B2iphoneSPFbUp() {
    printOption("Facebook share");
    // Shares the total time of this stop, in the same format as on its label.
    postFBMessageDialog(formatTime(currentTime(0)));
}

void iphoneResults::B2iphoneSPTUp() {
    printOption("Twitter page");
    openURL(BuildSettings::twitterUrl());
}

// Quiets the screen before a scene change: no reveal or card timer fires any more, and a second
// tap on Retry or Quit finds the menu disabled.
void iphoneResults::leaveScreen() {
    unscheduleAllSelectors();
    stopAllActions();
    setTouchEnabled(false);
    if (auto* layoutMenu = dynamic_cast<Menu*>(getChildByTag(kLayoutMenuTag))) layoutMenu->setEnabled(false);
}

void iphoneResults::B2iphoneRetryUp() {
    printOption("Retry");
    leaveScreen();
    // Straight to a new stop, without the loading scene.
    SceneRegistry::replaceWith(kNextScenePitStop);
}

void iphoneResults::B2iphoneQuitUp() {
    printOption("Quit");
    leaveScreen();
    // Unlike Retry, this only requests the scene by its code and leaves the change to
    // SceneRegistry.
    SceneRegistry::requestNextScene(kNextSceneMainMenu);
}

// init() registers this layer as the delegate for these answers. The screen has nothing to update
// on any of them, so the bodies are empty.
void iphoneResults::fbLoginCallBack(int) {}
void iphoneResults::fbHighScoreCallback(int) {}
void iphoneResults::fbPostMessageCallBack(int) {}
void iphoneResults::fbPostScorecallback(int) {}
void iphoneResults::fbGetFriendListCallback(int, const std::vector<FBFriend>&) {}
