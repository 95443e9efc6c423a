// The pit stop's proof: records what the stop's touch handlers receive (and its pauses) by frame,
// or feeds a recorded proof back to them at the same frames, the same way, with no player input.
//
// Frames are counted from the frame the stop was built in (Director::getFrameCount()), so the
// first frame a touch can reach the stop is frame 1 however the stop was started. The replay runs
// as a frame poller: the director runs pollers right after it has delivered the frame's touches
// and before ticks and actions, which is where a recorded touch had reached the stop.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Touch.h"
#include "proof/Proof.h"

class iphoneInGame;

class iphoneStopProof : public tvo::FramePoller {
public:
    iphoneStopProof(iphoneInGame& stop, uint64_t baseFrame);
    ~iphoneStopProof() override;
    iphoneStopProof(const iphoneStopProof&) = delete;
    iphoneStopProof& operator=(const iphoneStopProof&) = delete;

    void beginRecording(const tvo::proof::Header& header);
    // The stop takes no touches but the proof's; `watching`: a player looks on (a tap skips).
    void beginReplay(tvo::proof::Proof proof, bool watching);

    bool isReplay() const { return m_replay; }
    bool isWatching() const { return m_watching; }
    // True while the replay hands the stop one of the proof's touches.
    bool isFeeding() const { return m_feeding; }
    const tvo::proof::Proof& proof() const { return m_proof; }
    uint32_t frameNow() const;
    // The last event's frame (0 for a proof without events).
    uint32_t lastEventFrame() const;
    bool replayDone() const { return m_next >= m_proof.events.size(); }

    // Recording: the touches one handler call received, and the pause events.
    void recordTouches(tvo::proof::EventType type, const std::vector<tvo::Touch*>& touches);
    void recordEvent(tvo::proof::EventType type);

    void pollFrame() override;
    // Watching: runs the rest of the replay within the next frame step, frame by frame as the
    // director would (ticks and actions only), so it ends on the same times.
    void skipToEnd() { m_skip = true; }

private:
    void feedDue();
    void feed(const tvo::proof::Event& first, size_t end);
    void runToEnd();

    iphoneInGame& m_stop;
    uint64_t m_baseFrame;
    tvo::proof::Proof m_proof;
    bool m_recording = false, m_replay = false, m_watching = false, m_feeding = false;
    size_t m_next = 0;
    bool m_skip = false;
    uint32_t m_extraFrames = 0;  // frames a skip ran inside one frame step
    // Recording: where each finger was last seen by the stop.
    std::map<int, tvo::proof::Point> m_lastSeen;
    // Replay: the touches handed to the stop, one per finger down.
    std::map<int, tvo::RefPtr<tvo::Touch>> m_fingers;
};
