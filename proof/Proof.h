// A pit stop's proof: everything that seeds the stop and every input it received, by frame. Replaying
// the input on the same seeds gives the same stop, so the proof stands for the stop's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvo::proof {

enum class Kind : uint8_t { Round = 1, Stop = 2 };

// What happened at a frame. The four touch phases are what the pit stop's touch handlers received;
// Pause and Continue frame a pause (opened by the pause button or by the app leaving the
// foreground), Quit ends the stop from the pause overlay.
enum class EventType : uint8_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3, Pause = 4, Continue = 5, Quit = 6 };

struct Point {
    float x = 0, y = 0;
};

struct Event {
    uint32_t frame = 0;  // frames since the stop was built, the first one it can receive input in is 1
    EventType type = EventType::Began;
    int32_t finger = 0;  // touches only
    Point at;            // touches only: the location the handler received, in design points
    // A move whose previous location is not the location this finger was last seen at (moves the
    // stop did not receive in between) carries it.
    bool hasPrevious = false;
    Point previous;
    // The touch reached the handler in the same call as the event before it (several fingers at
    // once); the pause button ignores the other fingers of its call, so calls are kept as they came.
    bool sameCall = false;

    bool isTouch() const { return type <= EventType::Cancelled; }
};

struct Header {
    uint32_t rules = 0;  // the rule set version the stop ran under
    Kind kind = Kind::Stop;
    std::string player;
    std::string gameId;         // rounds only
    int round = 0;              // rounds only: 1-3
    int car = 0;                // nCarType
    int troubleMaker = 0;       // 0 none, 1 brake dust, 2 jack drop, 3 dirty windshield
    int troubleMakerRound = 0;  // a round's: the round it hits (0 for none); a stop meets its own

    std::vector<uint32_t> draws;  // every random draw that seeds the stop, in order

    // The trouble maker this stop meets: a round's in the round it hits, a stop's always.
    int activeTroubleMaker() const {
        if (kind == Kind::Stop) return troubleMaker;
        return round == troubleMakerRound ? troubleMaker : 0;
    }
};

struct Proof {
    Header header;
    std::vector<Event> events;
};

bool operator==(const Point& a, const Point& b);
bool operator==(const Event& a, const Event& b);
bool operator==(const Header& a, const Header& b);
bool operator==(const Proof& a, const Proof& b);

const char* kindName(Kind kind);
const char* eventTypeName(EventType type);

}  // namespace tvo::proof
