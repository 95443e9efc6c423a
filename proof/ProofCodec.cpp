/*
 * Turns a proof into compact bytes and back, and those bytes into base64 text. encode() writes the
 * header, picks one grid for the coordinates, then writes each touch as its difference from what a
 * Model predicts. decode() runs the same Model over the values it reads, so both sides must update
 * it in the same order or later coordinates come out wrong. Writer grows a string; Reader walks
 * one and keeps its first error. decode() checks ranges as it reads, then whether the header
 * agrees with itself, and hands over the proof only when all of that passes.
 */
#include "proof/ProofCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace tvo::proof {

namespace {

constexpr char kMagic[3] = {'T', 'V', 'P'};
constexpr int kFinestGrid = 6;                    // 1/64 point
constexpr int64_t kGridLimit = int64_t(1) << 24;  // grid values stay exact in a float
constexpr uint8_t kTypeMask = 0x07;
constexpr uint8_t kCompactMove = 7;
constexpr uint8_t kSameFinger = 0x08;
constexpr unsigned kCodeShift = 4;
constexpr uint32_t kInlineSteps = 12;  // codes 0-11: that many frames since the last event
constexpr uint8_t kCodeSameCall = 12;
constexpr uint8_t kCodeVarint = 13;
constexpr uint8_t kCodeExtended = 14;
constexpr uint8_t kFlagPrevious = 1;
constexpr uint8_t kFlagSameCall = 2;
// Both markers are odd, while a grid residual is shifted left once and so is even; the lowest bit
// tells the forms apart.
constexpr uint64_t kRawFloat = 1;
constexpr uint64_t kSameFloat = 3;  // the value this axis had last (off the grid: a bot's points)

// Puts the sign in the lowest bit, so that small steps either way give short varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The right shift of v spreads its sign over all bits.
uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// The value in grid units when it lies on the grid of 1/2^shift points.
bool onGrid(float v, int shift, int64_t& units) {
    // At shift 1, 10.5 scales to 21 and is on the grid; at shift 0 it stays 10.5 and is not. On
    // false, units is left alone.
    const float q = std::ldexp(v, shift);
    if (!std::isfinite(q) || q != std::floor(q) || std::fabs(q) >= float(kGridLimit)) return false;
    if (v == 0.0f && std::signbit(v)) return false;  // -0 keeps its sign bit: raw
    units = int64_t(q);
    return true;
}

// What the coder predicts for one axis of a finger: where it was and how it last moved.
struct Axis {
    int64_t last = 0, velocity = 0;
    bool known = false;
    float value = 0;  // the last value, on the grid or not
    bool hasValue = false;
};

// The shared model of the encoder and decoder: a prediction per axis of each finger; a touch of a
// finger not seen is predicted at the last point of any finger.
class Model {
public:
    // Began starts from the last point of any finger, even if this finger is still in the map. A
    // move adds the last step: a finger seen at 97 and then moved to 100 has velocity 3, so its
    // next move is predicted at 103, but its end at 100.
    int64_t predict(const Event& e, int axis) const {
        const auto it = m_fingers.find(e.finger);
        if (e.type == EventType::Began || it == m_fingers.end() || !it->second[axis].known) return m_global[axis];
        const Axis& a = it->second[axis];
        return e.type == EventType::Moved ? a.last + a.velocity : a.last;
    }
    // Both axes are needed: a finger with one coordinate off the grid from the start has a known
    // prediction for the other axis only.
    bool tracked(int32_t finger) const {
        const auto it = m_fingers.find(finger);
        return it != m_fingers.end() && it->second[0].known && it->second[1].known;
    }
    // Call it after predict() for the same event and axis, as it overwrites what the prediction
    // rests on. The velocity is a difference, so it is zero for a finger's first known point and
    // for anything but a move.
    void seen(const Event& e, int axis, int64_t units) {
        Axis& a = m_fingers[e.finger][axis];
        a.velocity = e.type == EventType::Moved && a.known ? units - a.last : 0;
        a.last = units;
        a.known = true;
        m_global[axis] = units;
    }
    // The value an off-grid coordinate is most likely to repeat.
    float lastValue(const Event& e, int axis) const {
        const auto it = m_fingers.find(e.finger);
        if (it != m_fingers.end() && it->second[axis].hasValue) return it->second[axis].value;
        return m_globalValue[axis];
    }
    void value(const Event& e, int axis, float v) {
        Axis& a = m_fingers[e.finger][axis];
        a.value = v;
        a.hasValue = true;
        m_globalValue[axis] = v;
    }
    // Forgets a finger that went up, so that its id can come back without an old position or
    // velocity. Call it once the event's coordinates are done, because an end is still predicted
    // from the finger's entry.
    void lifted(const Event& e) {
        if (e.type == EventType::Ended || e.type == EventType::Cancelled) m_fingers.erase(e.finger);
    }

private:
    std::map<int32_t, std::array<Axis, 2>> m_fingers;
    int64_t m_global[2] = {0, 0};
    float m_globalValue[2] = {0, 0};
};

float component(const Point& p, int axis) { return axis == 0 ? p.x : p.y; }
void setComponent(Point& p, int axis, float v) { (axis == 0 ? p.x : p.y) = v; }

class Writer {
public:
    void byte(uint8_t b) { m_out.push_back(char(b)); }
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(uint8_t(v) | 0x80);
            v >>= 7;
        }
        byte(uint8_t(v));
    }
    void text(const std::string& s) {
        varint(s.size());
        m_out += s;
    }
    // A coordinate against its prediction, or raw.
    void coordinate(float v, int shift, int64_t predicted, float repeated, bool* grid = nullptr,
                    int64_t* units = nullptr) {
        int64_t u = 0;
        const bool ok = onGrid(v, shift, u);
        if (grid) *grid = ok;
        if (units) *units = u;
        // The residual moves up one bit to keep the code even: 3 units past the prediction is 6
        // after zigzag and 12 as written.
        if (ok) {
            varint(zigzag(u - predicted) << 1);
            return;
        }
        if (std::memcmp(&v, &repeated, sizeof v) == 0) {
            varint(kSameFloat);
            return;
        }
        varint(kRawFloat);
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) byte(uint8_t(bits >> (8 * i)));
    }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

class Reader {
public:
    explicit Reader(const std::string& in) : m_in(in) {}

    // Only the first error is kept, with its position, since later ones may just follow from it.
    // It returns false so that callers can fail and return in one step.
    bool fail(const std::string& why) {
        if (m_error.empty()) m_error = why + " (at byte " + std::to_string(m_pos) + ")";
        return false;
    }
    const std::string& error() const { return m_error; }
    bool atEnd() const { return m_pos == m_in.size(); }

    bool byte(uint8_t& b) {
        if (m_pos >= m_in.size()) return fail("the proof ends early");
        b = uint8_t(m_in[m_pos++]);
        return true;
    }
    bool varint(uint64_t& v) {
        v = 0;
        for (unsigned shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            // This is the tenth byte: 63 bits are filled, so only the value 0 or 1 fits and no
            // further byte may follow.
            if (shift == 63 && b > 1) return fail("a number is too large");
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return fail("a number is too large");
    }
    bool bounded(uint64_t max, uint64_t& v, const char* what) {
        if (!varint(v)) return false;
        if (v > max) return fail(std::string(what) + " is out of range");
        return true;
    }
    bool integer(int max, int& v, const char* what) {
        uint64_t raw;
        if (!bounded(uint64_t(max), raw, what)) return false;
        v = int(raw);
        return true;
    }
    bool text(std::string& s, const char* what) {
        uint64_t n;
        if (!bounded(kMaxNameBytes, n, what)) return false;
        // Compared with what is left rather than added to m_pos; m_pos never passes the end, so
        // the subtraction cannot wrap.
        if (n > m_in.size() - m_pos) return fail("the proof ends early");
        s.assign(m_in, m_pos, size_t(n));
        m_pos += size_t(n);
        return true;
    }
    bool gridValue(int64_t units, int shift, float& v) {
        if (units <= -kGridLimit || units >= kGridLimit) return fail("a touch is out of range");
        v = std::ldexp(float(units), -shift);
        return true;
    }
    // A coordinate against its prediction; `grid` tells whether it was on the grid.
    bool coordinate(float& v, int shift, int64_t predicted, float repeated, bool& grid, int64_t& units) {
        uint64_t code;
        if (!varint(code)) return false;
        // Must come before the raw test, as anything but kRawFloat counts as on the grid from
        // there on. Both off-grid forms leave units as it was, so a caller has to look at grid
        // before using it.
        if (code == kSameFloat) {
            grid = false;
            v = repeated;
            return true;
        }
        grid = code != kRawFloat;
        if (!grid) {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) {
                uint8_t b = 0;
                if (!byte(b)) return false;
                bits |= uint32_t(b) << (8 * i);
            }
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) return fail("a touch is at no finite point");
            return true;
        }
        if (code & 1) return fail("a coordinate has an unknown form");
        const uint64_t step = code >> 1;
        if (step > uint64_t(4) * kGridLimit) return fail("a touch is out of range");
        units = predicted + unzigzag(step);
        return gridValue(units, shift, v);
    }

private:
    const std::string& m_in;
    size_t m_pos = 0;
    std::string m_error;
};

// The reads have already checked the range of each number; this checks that the fields agree with
// each other. The caller must pass an empty error, because the result is whether one was set.
bool checkHeader(const Header& h, std::string& error) {
    if (h.kind == Kind::Round) {
        // The game and the player are the service's to check against the match.
        if (h.round < 1 || h.round > 3)
            error = "a round proof names no round 1-3";
        else if ((h.troubleMaker == 0) != (h.troubleMakerRound == 0))
            error = "a trouble maker without its round (or a round without one)";
    } else {
        if (h.round != 0 || !h.gameId.empty())
            error = "a stop proof names a game or a round";
        else if (h.troubleMakerRound != 0)
            error = "a stop proof names a trouble maker's round";
    }
    return error.empty();
}

// The coarsest grid every coordinate on the finest grid lies on (screens give half points).
int coarsestGrid(const std::vector<Event>& events) {
    int shift = 0;
    auto need = [&shift](float v) {
        int64_t units;
        // Values off the finest grid take no part; otherwise a single one of them would push the
        // shift to the finest grid for all the others.
        if (!onGrid(v, kFinestGrid, units)) return;
        while (shift < kFinestGrid && !onGrid(v, shift, units)) ++shift;
    };
    for (const Event& e : events) {
        if (!e.isTouch()) continue;
        need(e.at.x);
        need(e.at.y);
        if (e.type == EventType::Moved && e.hasPrevious) {
            need(e.previous.x);
            need(e.previous.y);
        }
    }
    return shift;
}

}  // namespace

// Checks no limits itself: the header has to hold values decode() accepts, and the events must be
// in frame order, because each stores the unsigned difference to the frame before. The order of
// the writes is the format, so decode() has to read in exactly this order.
std::string encode(const Proof& proof) {
    Writer w;
    for (char c : kMagic) w.byte(uint8_t(c));
    w.byte(kFormatVersion);
    const Header& h = proof.header;
    w.varint(h.rules);
    w.varint(uint8_t(h.kind));
    w.text(h.player);
    w.text(h.gameId);
    w.varint(uint64_t(h.round));
    w.varint(uint64_t(h.car));
    w.varint(uint64_t(h.troubleMaker));
    w.varint(uint64_t(h.troubleMakerRound));
    w.varint(h.draws.size());
    for (uint32_t d : h.draws) w.varint(d);

    const int shift = coarsestGrid(proof.events);
    w.byte(uint8_t(shift));
    w.varint(proof.events.size());
    uint32_t lastFrame = 0;
    bool haveFinger = false;
    int32_t lastFinger = 0;
    Model model;
    for (const Event& e : proof.events) {
        const uint32_t step = e.frame - lastFrame;
        lastFrame = e.frame;
        // Worked out before lastFinger takes this event's finger. Pause, continue and quit leave
        // lastFinger alone, so a drag that goes on after them can still name the same finger.
        const bool same = e.isTouch() && haveFinger && e.finger == lastFinger;
        const bool previous = e.type == EventType::Moved && e.hasPrevious;
        // Written only where decode() accepts it: on a touch with no frame step.
        const bool sameCall = e.isTouch() && e.sameCall && step == 0;
        if (e.isTouch()) {
            haveFinger = true;
            lastFinger = e.finger;
        }
        // The most common event, a finger dragged on by one frame, fits two bytes.
        if (e.type == EventType::Moved && same && step == 1 && !previous && !sameCall && model.tracked(e.finger)) {
            int64_t ux, uy;
            if (onGrid(e.at.x, shift, ux) && onGrid(e.at.y, shift, uy)) {
                const int64_t rx = ux - model.predict(e, 0), ry = uy - model.predict(e, 1);
                // These are the residuals whose zigzag form fits the five bits left in the first
                // byte (0-31) and the whole second byte (0-255). With rx -2 and ry 5 the bytes are
                // 7 | 3 << 3 = 31 and 10.
                if (rx >= -16 && rx <= 15 && ry >= -128 && ry <= 127) {
                    w.byte(uint8_t(kCompactMove | (zigzag(rx) << 3)));
                    w.byte(uint8_t(zigzag(ry)));
                    // The same updates as the long form makes, so that the next event is predicted
                    // alike whichever form this one took. Skipping lifted() is fine, as it does
                    // nothing for a move.
                    model.seen(e, 0, ux);
                    model.seen(e, 1, uy);
                    model.value(e, 0, e.at.x);
                    model.value(e, 1, e.at.y);
                    continue;
                }
            }
        }
        uint8_t lead = uint8_t(e.type) & kTypeMask;
        if (same) lead |= kSameFinger;
        // Only the extended form has a bit for a previous location. Its step always follows as a
        // varint, even when it is 0.
        if (previous) {
            w.byte(lead | uint8_t(kCodeExtended << kCodeShift));
            w.byte(uint8_t(kFlagPrevious | (sameCall ? kFlagSameCall : 0)));
            w.varint(step);
        } else if (sameCall) {
            w.byte(lead | uint8_t(kCodeSameCall << kCodeShift));
        } else if (step < kInlineSteps) {
            w.byte(lead | uint8_t(step << kCodeShift));
        } else {
            w.byte(lead | uint8_t(kCodeVarint << kCodeShift));
            w.varint(step);
        }
        if (!e.isTouch()) continue;
        if (!same) w.varint(zigzag(e.finger));
        // x first, then y. Each axis is predicted before seen() takes in the new point, since the
        // decoder has to form the same prediction before it knows that point.
        for (int axis = 0; axis < 2; ++axis) {
            bool grid;
            int64_t units;
            const int64_t predicted = model.predict(e, axis);
            const float at = component(e.at, axis);
            w.coordinate(at, shift, predicted, model.lastValue(e, axis), &grid, &units);
            // The previous location is coded against the point just written when that one is on
            // the grid, and it never enters the model.
            if (previous) w.coordinate(component(e.previous, axis), shift, grid ? units : predicted, at);
            if (grid) model.seen(e, axis, units);
            model.value(e, axis, at);
        }
        model.lifted(e);
    }
    return w.take();
}

bool decode(const std::string& bytes, Proof& out, std::string& error) {
    // Emptied first, so that a failure leaves a default proof rather than an earlier one; p
    // collects the new proof until every check has passed.
    out = Proof{};
    error.clear();
    if (bytes.size() > kMaxProofBytes) {
        error = "the proof is larger than " + std::to_string(kMaxProofBytes) + " bytes";
        return false;
    }
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 3) != 0) {
        error = "not a pit stop proof";
        return false;
    }
    if (uint8_t(bytes[3]) != kFormatVersion) {
        error = "proof format " + std::to_string(uint8_t(bytes[3])) + " is not known (this build reads " +
                std::to_string(kFormatVersion) + ")";
        return false;
    }
    Reader r(bytes);
    uint8_t skip = 0;
    for (int i = 0; i < 4; ++i) (void)r.byte(skip);

    Proof p;
    Header& h = p.header;
    uint64_t value = 0;
    int kind = 0;
    // The reads run in the order encode() wrote the fields and stop at the first failure. The
    // comma expression stores the version and yields true, so a version of 0 does not break the
    // chain. After the last read, value holds the number of draws.
    bool ok = r.bounded(UINT32_MAX, value, "the rule set version") && (h.rules = uint32_t(value), true) &&
              r.integer(2, kind, "the kind") && r.text(h.player, "the player's name") &&
              r.text(h.gameId, "the game id") && r.integer(3, h.round, "the round") &&
              r.integer(10000, h.car, "the car") && r.integer(3, h.troubleMaker, "the trouble maker") &&
              r.integer(3, h.troubleMakerRound, "the trouble maker's round") &&
              r.bounded(kMaxDraws, value, "the number of draws");
    // integer() lets 0 through as well, which is no Kind.
    if (ok && kind == 0) ok = r.fail("the kind is out of range");
    if (ok) {
        h.kind = Kind(kind);
        h.draws.resize(size_t(value));
        for (uint32_t& d : h.draws) {
            if (!r.bounded(UINT32_MAX, value, "a draw")) {
                ok = false;
                break;
            }
            d = uint32_t(value);
        }
    }
    uint8_t shiftByte = 0;
    if (ok) ok = r.byte(shiftByte);
    if (ok && shiftByte > kFinestGrid) ok = r.fail("the grid is out of range");
    const int shift = shiftByte;
    uint64_t count = 0;
    if (ok) ok = r.bounded(kMaxEvents, count, "the number of events");
    // Every event takes at least one byte: a count the rest cannot hold is refused before allocating.
    if (ok && count > bytes.size()) ok = r.fail("the proof ends early");
    if (ok) p.events.reserve(size_t(count));
    uint32_t frame = 0;
    bool haveFinger = false;
    int32_t lastFinger = 0;
    Model model;
    // Each accepted event has to leave frame, lastFinger and the model as encode() had them after
    // writing it; a difference would shift the events after it.
    for (uint64_t i = 0; ok && i < count; ++i) {
        uint8_t lead = 0;
        if (!r.byte(lead)) {
            ok = false;
            break;
        }
        Event e;
        const uint8_t type = lead & kTypeMask;
        // Tested before the finger and code bits are looked at, because in a short move bits 3-7
        // hold the x residual instead.
        if (type == kCompactMove) {
            e.type = EventType::Moved;
            e.finger = lastFinger;
            if (!haveFinger || !model.tracked(lastFinger)) {
                ok = r.fail("a short move of no finger down");
                break;
            }
            uint8_t yByte = 0;
            if (!r.byte(yByte)) {
                ok = false;
                break;
            }
            if (uint64_t(frame) + 1 > kMaxFrame) {
                ok = r.fail("a frame is out of range");
                break;
            }
            e.frame = ++frame;
            const int64_t ux = model.predict(e, 0) + unzigzag(lead >> 3);
            const int64_t uy = model.predict(e, 1) + unzigzag(yByte);
            ok = r.gridValue(ux, shift, e.at.x) && r.gridValue(uy, shift, e.at.y);
            if (!ok) break;
            model.seen(e, 0, ux);
            model.seen(e, 1, uy);
            model.value(e, 0, e.at.x);
            model.value(e, 1, e.at.y);
            p.events.push_back(e);
            continue;
        }
        e.type = EventType(type);
        const uint8_t code = lead >> kCodeShift;
        uint64_t step = code;
        uint8_t flags = 0;
        if (code == kCodeSameCall) {
            step = 0;
            flags = kFlagSameCall;
        } else if (code == kCodeExtended) {
            if (!r.byte(flags)) {
                ok = false;
                break;
            }
            if (flags == 0 || (flags & ~(kFlagPrevious | kFlagSameCall))) {
                ok = r.fail("an event with unknown flags");
                break;
            }
        } else if (code > kCodeExtended) {
            ok = r.fail("an event with an unknown frame code");
            break;
        }
        if (code == kCodeVarint || code == kCodeExtended) {
            if (!r.bounded(kMaxFrame, step, "a frame")) {
                ok = false;
                break;
            }
        }
        // A same-call touch joins the event before it, so there must be one and it cannot lie on
        // an earlier frame.
        if ((flags & kFlagSameCall) && (step != 0 || p.events.empty())) {
            ok = r.fail("a touch in the same call as no event before it");
            break;
        }
        // The step alone was within bounds; the running total has to be as well.
        if (uint64_t(frame) + step > kMaxFrame) {
            ok = r.fail("a frame is out of range");
            break;
        }
        frame += uint32_t(step);
        e.frame = frame;
        const bool same = lead & kSameFinger;
        e.hasPrevious = flags & kFlagPrevious;
        e.sameCall = flags & kFlagSameCall;
        if (!e.isTouch()) {
            // Code 12 sets flags too, so a pause event can neither join a call nor carry a
            // previous location. When this fails, the continue ends the loop through its ok
            // condition.
            if (same || flags) ok = r.fail("a pause event with touch flags");
            if (ok) p.events.push_back(e);
            continue;
        }
        if (e.hasPrevious && e.type != EventType::Moved) {
            ok = r.fail("a previous location on a touch that is no move");
            break;
        }
        if (same) {
            if (!haveFinger) {
                ok = r.fail("the first touch names no finger");
                break;
            }
            e.finger = lastFinger;
        } else {
            if (!r.varint(value)) {
                ok = false;
                break;
            }
            const int64_t finger = unzigzag(value);
            // unzigzag() can give any 64-bit value, so the range is checked before the cast
            // narrows it.
            if (finger < INT32_MIN || finger > INT32_MAX) {
                ok = r.fail("a finger id is out of range");
                break;
            }
            e.finger = int32_t(finger);
        }
        haveFinger = true;
        lastFinger = e.finger;
        for (int axis = 0; ok && axis < 2; ++axis) {
            bool grid = false;
            int64_t units = 0;
            float v = 0;
            const int64_t predicted = model.predict(e, axis);
            ok = r.coordinate(v, shift, predicted, model.lastValue(e, axis), grid, units);
            if (!ok) break;
            setComponent(e.at, axis, v);
            if (e.hasPrevious) {
                bool previousGrid = false;
                int64_t previousUnits = 0;
                float previous = 0;
                ok = r.coordinate(previous, shift, grid ? units : predicted, v, previousGrid, previousUnits);
                if (!ok) break;
                setComponent(e.previous, axis, previous);
            }
            if (grid) model.seen(e, axis, units);
            model.value(e, axis, v);
        }
        if (!ok) break;
        model.lifted(e);
        p.events.push_back(e);
    }
    // A complete proof with extra bytes behind it is refused, not cut to its valid part.
    if (ok && !r.atEnd()) ok = r.fail("bytes follow the last event");
    if (!ok) {
        error = r.error();
        return false;
    }
    if (!checkHeader(h, error)) return false;
    out = std::move(p);
    return true;
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // The casts to uint8_t keep a negative char from spreading its sign over the other bytes.
        // The three bytes TVP give VFZQ, and a lone T gives VA==.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) v |= uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Takes no line breaks or spaces and no text without its padding. Empty text is accepted and gives
// no bytes. On false, bytes may hold the groups decoded so far.
bool fromBase64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pads;
                continue;
            }
            if (pads > 0) return false;  // nothing but padding after padding
            v[k] = sextet(c);
            if (v[k] < 0) return false;
        }
        // VB== would give the same byte as VA==, but its B leaves a 1 in the 16 bits that two pads
        // drop, so it is refused below.
        const uint32_t word = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        // Bits the padding drops must be zero: one text per byte string.
        if ((pads == 1 && (word & 0xff)) || (pads == 2 && (word & 0xffff))) return false;
        bytes += char(word >> 16);
        if (pads < 2) bytes += char((word >> 8) & 0xff);
        if (pads < 1) bytes += char(word & 0xff);
    }
    return true;
}

std::string encodeText(const Proof& proof) { return toBase64(encode(proof)); }

bool decodeText(const std::string& text, Proof& out, std::string& error) {
    // The bound is the base64 length of the largest proof: 4194304 / 3 * 4 + 4 = 5592408
    // characters. It stops longer text before any bytes are reserved; decode() then checks the
    // exact byte count, since a full last group could hold two bytes too many.
    if (text.size() > kMaxProofBytes / 3 * 4 + 4) {
        error = "the proof is larger than " + std::to_string(kMaxProofBytes) + " bytes";
        return false;
    }
    std::string bytes;
    if (!fromBase64(text, bytes)) {
        error = "the proof is not base64 text";
        return false;
    }
    return decode(bytes, out, error);
}

}  // namespace tvo::proof
