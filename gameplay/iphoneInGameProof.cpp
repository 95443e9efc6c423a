// The stop's proof: what seeds the stop is written into the proof's header when the stop is built,
// every touch its handlers receive and every pause by frame (iphoneStopProof); a replay seeds a
// stop from a proof and feeds it the proof's input instead of the player's.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphoneProofStore.h"
#include "gameplay/iphoneStopProof.h"
#include "online/MatchDocument.h"
#include "proof/ProofCodec.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {

struct PendingReplay {
    proof::Proof proof;
    bool watching = false;
};

// The replay the next stop built plays (set by replayScene just before it builds the stop).
std::optional<PendingReplay>& pendingReplay() {
    static std::optional<PendingReplay> pending;
    return pending;
}

proof::Proof& keptProof() {
    static proof::Proof kept;
    return kept;
}

bool& haveKeptProof() {
    static bool have = false;
    return have;
}

// The trouble maker armed for this stop (TroubleMakerCode: 1 dust, 2 jack drop, 3 windshield).
int armedTroubleMaker(const ZUV_SharedClass* shared) {
    if (shared->bBrakeDustActive) return 1;
    if (shared->bJackDropActive) return 2;
    if (shared->bTearOffActive) return 3;
    return 0;
}

// A time as the stop's clock shows it.
std::string StopTimeText(float seconds) {
    char text[32];
    ZUV_SharedClass::sharedInstance()->convertToTime(text, seconds);
    std::string shown = text;
    shown.erase(0, shown.find_first_not_of(' '));
    return shown;
}

std::string printed(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

constexpr int kReplayMarkTag = 7301;
constexpr int kReplayEndTag = 7302;
constexpr const char* kFont = "fonts/Akzidenz Grotesk Light.ttf";

}  // namespace

Scene* iphoneInGame::replayScene(const proof::Proof& proof, bool watching) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    const int car = shared->nCarType;
    const bool tutorial = shared->bTutorialMode;
    shared->nCarType = proof.header.car;
    shared->bTutorialMode = false;
    const int trouble = proof.header.activeTroubleMaker();
    shared->bBrakeDustActive = trouble == 1;
    shared->bJackDropActive = trouble == 2;
    shared->bTearOffActive = trouble == 3;
    pendingReplay() = PendingReplay{proof, watching};
    Scene* built = scene(kGameNormal);
    pendingReplay().reset();
    // The stop has read its car; the player's own choice stays what it was.
    shared->nCarType = car;
    shared->bTutorialMode = tutorial;
    return built;
}

const proof::Proof& iphoneInGame::lastProof() { return keptProof(); }
bool iphoneInGame::hasLastProof() { return haveKeptProof(); }

bool iphoneInGame::isReplay() const { return m_proof && m_proof->isReplay(); }
bool iphoneInGame::isWatching() const { return m_proof && m_proof->isWatching(); }
bool iphoneInGame::replayInputDone() const { return m_proof && m_proof->replayDone(); }

const proof::Proof& iphoneInGame::proofLog() const {
    static const proof::Proof none;
    return m_proof ? m_proof->proof() : none;
}

void iphoneInGame::startProof() {
    m_proof = std::make_unique<iphoneStopProof>(*this, Director::getInstance()->getFrameCount());
    if (std::optional<PendingReplay>& pending = pendingReplay()) {
        m_onlineRules = pending->proof.header.kind == proof::Kind::Round ? 1 : 0;
        const bool watching = pending->watching;
        m_proof->beginReplay(std::move(pending->proof), watching);
        pending.reset();
        if (watching) {
            // A clear mark that this is no stop to play.
            LabelTTF* mark = LabelTTF::create("REPLAY", kFont, 22);
            if (mark) {
                mark->setColor(Color3B{255, 60, 40});
                mark->setPosition(winSize.width * 0.5f, winSize.height - 22);
                addChild(mark, 50, kReplayMarkTag);
            }
        }
        return;
    }
    const ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    UserDefault* settings = UserDefault::getInstance();
    proof::Header h;
    h.rules = kRulesVersion;
    const std::string user = settings->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    h.player = user == SettingsKeys::kUserNameNone ? "" : user;
    h.car = shared->nCarType;
    const int armed = armedTroubleMaker(shared);
    if (isOnline() && !shared->bTutorialMode) {
        h.kind = proof::Kind::Round;
        h.gameId = settings->getStringForKey(SettingsKeys::kCurrGameId, "");
        h.round = std::atoi(settings->getStringForKey(SettingsKeys::kGameTurnCount, "1").c_str());
        if (h.round < 1 || h.round > 3) h.round = 1;
        const GameProperties* match = shared->currentMatch.get();
        if (match && match->gameId == h.gameId && match->myTroubleMaker > 0) {
            h.troubleMaker = match->myTroubleMaker;
            h.troubleMakerRound = match->myTroubleMakerRound;
        }
        // What is armed is what the stop meets: a header that says otherwise would not replay.
        if (h.activeTroubleMaker() != armed) {
            h.troubleMaker = armed;
            h.troubleMakerRound = armed ? h.round : 0;
        }
    } else {
        h.kind = proof::Kind::Stop;
        h.troubleMaker = armed;
    }
    // The tutorial is no stop a result comes from: it is not recorded.
    if (!shared->bTutorialMode) m_proof->beginRecording(h);
}

bool iphoneInGame::takeTouches(proof::EventType type, const std::vector<Touch*>& touches) {
    if (!m_proof) return true;
    if (m_proof->isReplay()) {
        if (m_proof->isFeeding()) return true;
        if (m_proof->isWatching() && type == proof::EventType::Began) skipReplay();
        return false;
    }
    m_proof->recordTouches(type, touches);
    return true;
}

void iphoneInGame::recordProofEvent(proof::EventType type) {
    if (m_proof) m_proof->recordEvent(type);
}

void iphoneInGame::endProof(const char* outcome) {
    if (!m_outcome.empty()) return;
    m_outcome = outcome;
    if (!m_proof) return;
    if (!m_proof->isReplay()) {
        keptProof() = m_proof->proof();
        haveKeptProof() = true;
        const proof::Header& h = keptProof().header;
        // An own round stays watchable from this device.
        if (h.kind == proof::Kind::Round && !h.gameId.empty())
            (void)iphoneProofStore::save(h.gameId, h.round, proof::encodeText(keptProof()));
        return;
    }
    // A replay leaves the trouble makers it armed and never used behind for nobody.
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->bBrakeDustActive = shared->bJackDropActive = shared->bTearOffActive = false;
    if (m_proof->isWatching()) showReplayEnd();
}

iphoneInGame::RoundTexts iphoneInGame::roundTexts() const {
    RoundTexts texts;
    if (m_outcome == kOutcomeQuit && isOnline()) {
        // Quitting an online round writes 30 s, nothing else.
        texts.total = printed(30.0f);
        texts.looseNuts = "0";
        texts.detail = MatchDocument::detailString(0, 0, 0, 0, 0, 0);
        return texts;
    }
    texts.total = printed(totalTime);
    texts.looseNuts = std::to_string(looseNuts);
    texts.detail = MatchDocument::detailString(reactionTime, leftSideTime, rightSideTime, tiresTime, jackTime,
                                               fuelTime);
    return texts;
}

void iphoneInGame::skipReplay() {
    if (!m_outcome.empty()) {
        if (getChildByTag(kReplayEndTag)) SceneRegistry::requestNextScene(kNextSceneMainMenu);
        return;
    }
    m_proof->skipToEnd();
}

void iphoneInGame::showReplayEnd() {
    if (getChildByTag(kReplayEndTag)) return;
    LayerColor* panel = LayerColor::create(Color4B{0, 0, 0, 170}, winSize.width, winSize.height);
    if (!panel) return;
    addChild(panel, 60, kReplayEndTag);
    const RoundTexts texts = roundTexts();
    char line[128];
    std::snprintf(line, sizeof line, "total %s   loose nuts %s", StopTimeText(totalTime).c_str(),
                  texts.looseNuts.c_str());
    const std::string lines[] = {std::string("REPLAY  ") + m_outcome,
                                 line,
                                 "right " + StopTimeText(rightSideTime) + "   left " + StopTimeText(leftSideTime),
                                 "tires " + StopTimeText(tiresTime) + "   jack " + StopTimeText(jackTime) + "   fuel " +
                                     StopTimeText(fuelTime),
                                 "reaction " + StopTimeText(reactionTime),
                                 "tap to go back"};
    float y = winSize.height * 0.5f + 70;
    for (const std::string& text : lines) {
        if (LabelTTF* label = LabelTTF::create(text, kFont, 20)) {
            label->setPosition(winSize.width * 0.5f, y);
            panel->addChild(label);
        }
        y -= 30;
    }
}

void iphoneInGame::watchReplay() {
    if (!hasLastProof()) return;
    Director::getInstance()->replaceScene(replayScene(lastProof(), true));
}
