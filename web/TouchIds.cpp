/*
 * Maps each browser touch to a finger id and its last position for as long as it is down.
 */
#include "web/TouchIds.h"

#include <utility>

namespace tvo::web {

int TouchIds::begin(long identifier, Vec2 at) {
    if (m_down.count(identifier)) return -1;
    // Numbering restarts only with no finger down: with 1 and 2 down, lifting 1 makes the next
    // finger 3.
    if (m_down.empty()) m_next = 1;
    const int id = m_next++;
    m_down[identifier] = Down{id, at};
    return id;
}

int TouchIds::move(long identifier, Vec2 at) {
    auto it = m_down.find(identifier);
    if (it == m_down.end()) return -1;
    it->second.last = at;
    return it->second.id;
}

int TouchIds::end(long identifier) {
    auto it = m_down.find(identifier);
    if (it == m_down.end()) return -1;
    const int id = it->second.id;
    m_down.erase(it);
    return id;
}

std::map<long, TouchIds::Down> TouchIds::takeAll() { return std::exchange(m_down, {}); }

}  // namespace tvo::web
