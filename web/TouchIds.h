// The browser's touch identifiers to the game's finger ids. The mouse is finger 0; each finger on
// the screen gets 1, 2, 3 ... for as long as it is down, counting from 1 again once every finger is
// up, as on the desktop. A repeated start of a known finger and the end of an unknown one are
// ignored (browsers repeat events across the canvas and the page).
#pragma once

#include <map>

#include "engine/Geometry.h"

namespace tvo::web {

class TouchIds {
public:
    static constexpr int kMouseId = 0;

    // The id for a finger that went down; -1 when it is already down.
    int begin(long identifier, Vec2 at);
    // The id of a finger that is down (its last position updated); -1 for an unknown one.
    int move(long identifier, Vec2 at);
    // The id of a finger that went up or was cancelled (it is forgotten); -1 for an unknown one.
    int end(long identifier);

    struct Down {
        int id;
        Vec2 last;
    };
    // Every finger down, then forgotten (for cancelling them all).
    std::map<long, Down> takeAll();
    size_t count() const { return m_down.size(); }

private:
    std::map<long, Down> m_down;
    int m_next = 1;
};

}  // namespace tvo::web
