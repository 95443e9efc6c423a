#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "social/FBHelperDelegate.h"

namespace tvo {
class LabelBMFont;
class LabelTTF;
class Ref;
class Sprite;
class Touch;
class Event;
}  // namespace tvo

class ResultsHost;

// The single-player results screen laid over the pit stop when a normal stop ends.
//
// The pit stop builds it like this (the layer reads the stop's times from its parent, which is
// its ResultsHost):
//   resultsLayer = iphoneResults::create();
//   addChild(resultsLayer, 1);
//   resultsLayer->initUIForSPMode();
// 1.3 s later the screen reveals the times and calls the parent's `doCheckingScores`, which may
// call `flashNewRecord` back. Cars the screen unlocks are passed to the parent's `addCarToArray`.
class iphoneResults : public tvo::Layer, public FBHelperDelegate {
public:
    // Slot order of the seven times: total, right, left, tires, jack, fuel, reaction.
    static constexpr int kSlots = 7;
    static constexpr int kTagFacebook = 13;
    static constexpr int kTagTwitter = 15;
    static constexpr int kTagRetry = 17;
    static constexpr int kTagQuit = 19;
    static constexpr float kRevealDelay = 1.3f;

    [[nodiscard]] static iphoneResults* create();
    [[nodiscard]] bool init() override;

    // Builds the screen; called once by the pit stop.
    void initUIForSPMode();
    // The stop set a new best total: the badge beside the current total shows.
    void flashNewRecord();
    // The timed reveal: buttons and labels show and the pit stop records the stop.
    void showTimes(float dt);
    // The single-player unlock check (stop counter, time unlocks, streaks).
    void gameCenterAchievements();

    void redirector(tvo::Ref* sender);
    void B2iphoneSPFbUp();
    void B2iphoneSPTUp();
    void B2iphoneRetryUp();
    void B2iphoneQuitUp();

    // Tab switch.
    void checkTouchedButton(const tvo::Vec2& point);
    void getLocalTimesNormal();
    void getOnlineTimesNormal();

    // Number of lug-nut icons (1 to 5) for a stop total in seconds.
    static int lugNutRating(float totalSeconds);
    // Texts of the best labels.
    static std::string localBestText(float t);
    static std::string onlineBestText(float t);

    // Bridge callbacks: nothing to do on this screen.
    void fbLoginCallBack(int kind) override;
    void fbHighScoreCallback(int value) override;
    void fbPostMessageCallBack(int value) override;
    void fbPostScorecallback(int value) override;
    void fbGetFriendListCallback(int result, const std::vector<FBFriend>& friends) override;

    void ccTouchesBegan(const std::vector<tvo::Touch*>& touches, tvo::Event* event) override;

    // Read access for the pit stop, tests and the driver dump.
    tvo::Node* getLabelsLayer() const { return labelsLayer; }
    tvo::LabelBMFont* getCurrentLabel(int slot) const { return currentLabels[slot]; }
    tvo::LabelBMFont* getBestLabel(int slot) const { return bestLabels[slot]; }
    tvo::Sprite* getNewRecordBadge() const { return newRecordBadge; }
    tvo::Sprite* getLocalTab() const { return localTab; }
    tvo::Sprite* getOnlineTab() const { return onlineTab; }
    // Shown on the online tab while nobody is signed in.
    tvo::LabelTTF* getOnlineHint() const { return onlineHint; }
    // Cards of the cars this stop unlocked, in unlock order; from the reveal they show one at a
    // time in the strip under the times, and a tap on the card in view skips it.
    const std::vector<tvo::Sprite*>& getUnlockPictures() const { return unlockPictures; }
    tvo::Sprite* shownUnlockPicture() const;  // the card in view, null when none
    bool isNewRecordShown() const { return bNewRecord; }
    bool isRevealed() const { return bRevealed; }

private:
    void setLabelsForNormalMode();
    // A small REPLAY button: the stop just run, replayed from its proof.
    void addReplayButton(const tvo::Size& win);
    void initBestTimesForNormalMode();
    // The best times of both tabs, from the shared state.
    void readBestTimes();
    void startLugNutRating();
    void animateResults();
    void setLayoutMenuShown(bool shown);
    void unlockAndReport(int car, const char* picture);
    void showUnlockPictures();
    void showNextUnlockCard();
    void leaveScreen();
    ResultsHost* pitStop() const;
    // The stop's time for a slot, read from the pit stop.
    float currentTime(int slot) const;

    std::array<float, kSlots> localBestTimes{};
    std::array<float, kSlots> onlineBestTimes{};
    std::array<tvo::LabelBMFont*, kSlots> currentLabels{};
    std::array<tvo::LabelBMFont*, kSlots> bestLabels{};
    tvo::Layer* labelsLayer = nullptr;
    tvo::Sprite* newRecordBadge = nullptr;
    tvo::Sprite* localTab = nullptr;
    tvo::Sprite* onlineTab = nullptr;
    tvo::LabelTTF* onlineHint = nullptr;
    float totalLabelScale = 0.75f;
    float splitLabelScale = 0.42f;
    std::vector<std::string> unlockedNames;
    std::vector<tvo::Sprite*> unlockPictures;
    int shownUnlockCard = -1;
    bool bNewRecord = false;
    bool bRevealed = false;
    bool bBuilt = false;
};
