/*
 * Compares proofs field by field, from single points up to whole proofs, and gives short
 * lower-case names for the kind and event type values.
 */
#include "proof/Proof.h"

#include <cstring>

namespace tvo::proof {

namespace {

// memcmp tells 0.0 from -0.0, which == would call equal, and lets a NaN match the same NaN bits,
// which == never does.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Bit for bit, so that a proof read back is the proof written.
bool operator==(const Point& a, const Point& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }

bool operator==(const Event& a, const Event& b) {
    // previous counts only when hasPrevious is set. The binary form drops it otherwise, so a
    // leftover value there must not make two events differ.
    return a.frame == b.frame && a.type == b.type && a.finger == b.finger && a.at == b.at &&
           a.hasPrevious == b.hasPrevious && (!a.hasPrevious || a.previous == b.previous) && a.sameCall == b.sameCall;
}

bool operator==(const Header& a, const Header& b) {
    return a.rules == b.rules && a.kind == b.kind && a.player == b.player && a.gameId == b.gameId &&
           a.round == b.round && a.car == b.car && a.troubleMaker == b.troubleMaker &&
           a.troubleMakerRound == b.troubleMakerRound && a.draws == b.draws;
}

bool operator==(const Proof& a, const Proof& b) { return a.header == b.header && a.events == b.events; }

const char* kindName(Kind kind) { return kind == Kind::Round ? "round" : "stop"; }

const char* eventTypeName(EventType type) {
    switch (type) {
        case EventType::Began: return "began";
        case EventType::Moved: return "moved";
        case EventType::Ended: return "ended";
        case EventType::Cancelled: return "cancelled";
        case EventType::Pause: return "pause";
        case EventType::Continue: return "continue";
        case EventType::Quit: return "quit";
    }
    return "?";
}

}  // namespace tvo::proof
