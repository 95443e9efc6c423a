/*
 * Records the touches and pause events of a pit stop by frame number, or plays such a record back
 * into a stop. A replay registers as a frame poller, and each poll feeds the events that have
 * fallen due through the stop's own touch and pause methods. Frames count from m_baseFrame, so
 * record and replay agree only if both take it at the same point of the stop. With m_skip set, one
 * poll simulates the remaining frames in a loop.
 */
#include "gameplay/iphoneStopProof.h"

#include "engine/ActionManager.h"
#include "engine/Scheduler.h"

#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePause.h"

using namespace tvo;
using ProofEvent = tvo::proof::Event;
using proof::EventType;

iphoneStopProof::iphoneStopProof(iphoneInGame& stop, uint64_t baseFrame) : m_stop(stop), m_baseFrame(baseFrame) {}

iphoneStopProof::~iphoneStopProof() {
    // Only beginReplay registers the poller; left in place, the director would call a destroyed
    // object.
    if (m_replay) Director::getInstance()->removeFramePoller(this);
}

void iphoneStopProof::beginRecording(const proof::Header& header) {
    m_proof = proof::Proof{};
    m_proof.header = header;
    m_recording = true;
}

void iphoneStopProof::beginReplay(proof::Proof proof, bool watching) {
    m_proof = std::move(proof);
    m_recording = false;
    m_replay = true;
    m_watching = watching;
    m_next = 0;
    Director::getInstance()->addFramePoller(this);
}

// Gives 0 until the base frame has passed, since the unsigned subtraction would wrap around.
// Frames simulated by runToEnd are added because the director does not count them: base 100,
// director at 160 and 30 extra frames give 90.
uint32_t iphoneStopProof::frameNow() const {
    const uint64_t now = Director::getInstance()->getFrameCount();
    return (now > m_baseFrame ? uint32_t(now - m_baseFrame) : 0) + m_extraFrames;
}

uint32_t iphoneStopProof::lastEventFrame() const { return m_proof.events.empty() ? 0 : m_proof.events.back().frame; }

// The touches of one call share a frame, and all but the first are marked sameCall, so that
// feedDue can deliver them together again.
void iphoneStopProof::recordTouches(EventType type, const std::vector<Touch*>& touches) {
    if (!m_recording) return;
    const uint32_t frame = frameNow();
    bool first = true;
    for (Touch* touch : touches) {
        ProofEvent e;
        e.frame = frame;
        e.type = type;
        e.finger = touch->getID();
        e.at = {touch->getLocation().x, touch->getLocation().y};
        e.sameCall = !first;
        if (type == EventType::Moved) {
            const proof::Point previous{touch->getPreviousLocation().x, touch->getPreviousLocation().y};
            auto seen = m_lastSeen.find(e.finger);
            // The previous point is stored only when replay could not know it. If the finger was
            // last recorded at (10, 20) and now moves from (10, 20), nothing is added; if it moves
            // from (12, 20), that point is kept.
            if (seen == m_lastSeen.end() || !(seen->second == previous)) {
                e.hasPrevious = true;
                e.previous = previous;
            }
        }
        // A lifted finger is forgotten, so a later touch with the same id does not inherit its
        // last point.
        if (type == EventType::Ended || type == EventType::Cancelled)
            m_lastSeen.erase(e.finger);
        else
            m_lastSeen[e.finger] = e.at;
        m_proof.events.push_back(e);
        first = false;
    }
}

void iphoneStopProof::recordEvent(EventType type) {
    if (!m_recording) return;
    ProofEvent e;
    e.frame = frameNow();
    e.type = type;
    m_proof.events.push_back(e);
}

void iphoneStopProof::pollFrame() {
    RefPtr<iphoneInGame> keep(&m_stop);  // a replayed quit may end the stop's scene
    feedDue();
    if (m_skip) runToEnd();
}

void iphoneStopProof::runToEnd() {
    m_skip = false;
    Director* director = Director::getInstance();
    // Each simulated frame uses this one step, the director's current delta time.
    const float dt = director->getDeltaTime();
    // A stop ends within its time limit and the car's exit after its last input.
    const uint32_t limit = lastEventFrame() + uint32_t((iphoneInGame::kTimeLimit + 30) * 60);
    // The limit, reckoned at 60 frames a second, keeps a replay that never reaches an outcome from
    // looping forever.
    while (!m_stop.hasEnded() && !m_stop.outcome().size() && frameNow() < limit) {
        // Under a pause nothing is updated, but frames still count, so a recorded Continue comes
        // due.
        if (!director->isPaused()) {
            director->getActionManager()->update(dt);
            director->getScheduler()->update(dt);
        }
        director->getActionManager()->endFrame();
        director->getScheduler()->endFrame();
        // The count rises between closing one frame and opening the next, so the events fed below
        // belong to the new frame.
        ++m_extraFrames;
        director->getScheduler()->beginFrame();
        director->getActionManager()->beginFrame();
        feedDue();
    }
}

void iphoneStopProof::feedDue() {
    const uint32_t frame = frameNow();
    const std::vector<ProofEvent>& events = m_proof.events;
    // Events whose frame has already gone by are also taken, so none is lost when the count jumps
    // past them.
    while (m_next < events.size() && events[m_next].frame <= frame) {
        const ProofEvent& e = events[m_next];
        if (!e.isTouch()) {
            ++m_next;
            if (e.type == EventType::Pause) {
                m_stop.pauseGame();  // already open when a replayed touch on the button opened it
            } else if (e.type == EventType::Continue) {
                // An open overlay has to handle the continue itself, as it also removes itself
                // from the stop.
                iphonePause* overlay = dynamic_cast<iphonePause*>(m_stop.pauseLayer);
                if (overlay)
                    overlay->B2iphonePause_ContinueUp();
                else
                    m_stop.resumeFromPause();
            } else if (e.type == EventType::Quit) {
                m_stop.quitFromPause();
            }
            continue;
        }
        // Finds the end of the group recorded in one call. For Began A, Began B (sameCall), Moved
        // A, end is m_next + 2: both Began events go out together and the move follows on the next
        // turn of the loop.
        size_t end = m_next + 1;
        while (end < events.size() && events[end].sameCall && events[end].type == e.type &&
               events[end].frame == e.frame)
            ++end;
        feed(e, end);
    }
}

void iphoneStopProof::feed(const ProofEvent& first, size_t end) {
    // Keeps each touch alive until the handler returns; call has only raw pointers, and an ended
    // finger is erased from m_fingers before delivery.
    std::vector<RefPtr<Touch>> held;
    std::vector<Touch*> call;
    for (; m_next < end; ++m_next) {
        const ProofEvent& e = m_proof.events[m_next];
        const Vec2 at(e.at.x, e.at.y);
        RefPtr<Touch>& touch = m_fingers[e.finger];
        // A move or end for a finger that is not down also gets a fresh touch, placed at the
        // event's own point.
        if (e.type == EventType::Began || !touch) {
            touch = RefPtr<Touch>(new Touch(e.finger, at));
            touch->release();  // the RefPtr holds the only reference
        } else {
            // Going through the recorded previous point first makes the second move start from
            // there, as it did live.
            if (e.hasPrevious) touch->moveTo(Vec2(e.previous.x, e.previous.y));
            touch->moveTo(at);
        }
        held.push_back(touch);
        call.push_back(touch.get());
        if (e.type == EventType::Ended || e.type == EventType::Cancelled) m_fingers.erase(e.finger);
    }
    m_feeding = true;
    // The first event's type stands for the whole group, since feedDue never mixes types.
    switch (first.type) {
        case EventType::Began: m_stop.ccTouchesBegan(call, nullptr); break;
        case EventType::Moved: m_stop.ccTouchesMoved(call, nullptr); break;
        case EventType::Ended: m_stop.ccTouchesEnded(call, nullptr); break;
        case EventType::Cancelled: m_stop.ccTouchesCancelled(call, nullptr); break;
        default: break;
    }
    m_feeding = false;
}
