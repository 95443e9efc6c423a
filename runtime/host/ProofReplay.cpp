/*
 * Replays a recorded proof on a running host and turns the result into one line of JSON. Text is
 * decoded first, then the replay scene is swapped in and the host stepped until the stop reports
 * an outcome or a frame limit is reached. The results are copied out before an empty scene takes
 * its place. Replays share the Director and the recorders, so they must run one after another.
 */
#include "runtime/host/ProofReplay.h"

#include <cJSON.h>

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "gameplay/iphoneInGame.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "proof/ProofCodec.h"
#include "runtime/host/GameHost.h"

namespace tvo::runtime {

namespace {

// Looks only at the direct children of the running scene, and gives null when there is no scene or
// no child is a replay.
iphoneInGame* runningReplay() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren()) {
        auto* stop = dynamic_cast<iphoneInGame*>(child);
        if (stop && stop->isReplay()) return stop;
    }
    return nullptr;
}

ProofReplayResult failed(std::string why) {
    ProofReplayResult r;
    r.error = std::move(why);
    return r;
}

}  // namespace

ProofReplayResult replayProof(GameHost& host, const proof::Proof& proof) {
    // Checked before any scene is touched, so a refused proof leaves the host as it was.
    if (proof.header.rules != iphoneInGame::kRulesVersion)
        return failed("the proof's rule set " + std::to_string(proof.header.rules) + " is not this referee's (" +
                      std::to_string(iphoneInGame::kRulesVersion) + ")");
    Director* director = Director::getInstance();
    // The host may arrive here paused.
    director->resume();
    director->replaceScene(iphoneInGame::replayScene(proof, false));
    host.stepFrames(1);  // the stop's scene is entered at the end of this frame
    iphoneInGame* stop = runningReplay();
    if (!stop) return failed("the pit stop was not built");
    // Holds a reference, so the stop can still be read if its scene goes away during the loop.
    RefPtr<iphoneInGame> keep(stop);

    // Relies on the events being in frame order; a proof without input counts from frame 0. The
    // limit is 64-bit, so adding the margin to a large frame number cannot wrap.
    const uint32_t lastInput = proof.events.empty() ? 0 : proof.events.back().frame;
    // Past its last input a stop ends within its time limit and the car's exit.
    const uint64_t limit = uint64_t(lastInput) + uint64_t((iphoneInGame::kTimeLimit + 30.0f) * 60.0f);
    // Starts at 1 because the frame that entered the scene counts.
    uint64_t frames = 1;
    while (stop->outcome().empty() && frames < limit) {
        host.stepFrames(1);
        ++frames;
    }
    ProofReplayResult r;
    r.header = proof.header;
    if (stop->outcome().empty()) {
        // The pause state only picks the message, and has to be read before the resume further
        // down.
        r.error = director->isPaused() ? "the stop stays paused after the proof's last input"
                                       : "the stop does not end after the proof's last input";
    } else if (!stop->replayInputDone()) {
        // An outcome alone is not enough: a proof passes only when its input was used up as well.
        r.error = "the proof has input after the end of the stop";
    } else {
        r.ok = true;
        r.outcome = stop->outcome();
        const iphoneInGame::RoundTexts texts = stop->roundTexts();
        r.total = texts.total;
        r.looseNuts = texts.looseNuts;
        r.detail = texts.detail;
        r.totalTime = stop->totalTime;
        r.frames = uint32_t(frames);
    }
    // Nothing of this stop reaches the next one: its scene goes, the engine runs again, and what
    // the recorders collected is dropped (a referee replays without end).
    director->resume();
    director->replaceScene(Scene::create());
    // The scene change takes effect during a frame, so one is run before the recorders are
    // cleared.
    host.stepFrames(1);
    platform::recorders().analytics->clear();
    platform::recorders().audio->clear();
    return r;
}

ProofReplayResult replayProofText(GameHost& host, const std::string& text) {
    proof::Proof proof;
    std::string error;
    if (!proof::decodeText(text, proof, error)) return failed(error);
    return replayProof(host, proof);
}

std::string refereeAnswer(const ProofReplayResult& r) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddBoolToObject(o, "ok", r.ok);
    if (!r.ok) {
        cJSON_AddStringToObject(o, "error", r.error.c_str());
    } else {
        const proof::Header& h = r.header;
        cJSON_AddStringToObject(o, "kind", proof::kindName(h.kind));
        cJSON_AddStringToObject(o, "player", h.player.c_str());
        // Other kinds of proof get neither game_id nor round.
        if (h.kind == proof::Kind::Round) {
            cJSON_AddStringToObject(o, "game_id", h.gameId.c_str());
            cJSON_AddNumberToObject(o, "round", h.round);
        }
        cJSON_AddNumberToObject(o, "car", h.car);
        cJSON_AddNumberToObject(o, "trouble_maker", h.troubleMaker);
        cJSON_AddNumberToObject(o, "trouble_maker_round", h.troubleMakerRound);
        cJSON_AddNumberToObject(o, "rules", h.rules);
        cJSON_AddStringToObject(o, "outcome", r.outcome.c_str());
        cJSON_AddStringToObject(o, "total", r.total.c_str());
        // Sent as a number although the result keeps text: "3" becomes 3, and text without leading
        // digits becomes 0.
        cJSON_AddNumberToObject(o, "loose_nuts", std::atoi(r.looseNuts.c_str()));
        cJSON_AddStringToObject(o, "detail", r.detail.c_str());
        cJSON_AddNumberToObject(o, "frames", r.frames);
    }
    char* printed = cJSON_PrintUnformatted(o);
    // cJSON returns null when it cannot allocate; the fixed text keeps the answer valid JSON. The
    // string is a copy, so the buffer can be freed next.
    std::string line = printed ? printed : "{\"ok\":false,\"error\":\"out of memory\"}";
    cJSON_free(printed);
    cJSON_Delete(o);
    return line;
}

}  // namespace tvo::runtime
