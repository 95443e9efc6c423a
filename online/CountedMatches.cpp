/*
 * Keeps an ordered list of distinct match ids in memory and converts it to and from one
 * comma-separated settings string. Loading parses that string through the same add that callers
 * use, so both paths share its checks. Later changes reach the settings only when the list is
 * stored.
 */
#include "online/CountedMatches.h"

#include <algorithm>

#include "engine/UserDefault.h"
#include "state/SettingsKeys.h"

namespace {
constexpr char kSeparator = ',';
}

CountedMatches CountedMatches::parse(const std::string& text) {
    CountedMatches out;
    std::string id;
    // Runs one step past the text so the last id, which has no separator after it, is added too:
    // "a,,b,a" gives a and b.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == kSeparator) {
            if (!id.empty()) out.add(id);
            id.clear();
        } else {
            id += text[i];
        }
    }
    return out;
}

std::string CountedMatches::serialise() const {
    std::string out;
    for (const std::string& id : m_ids) {
        if (!out.empty()) out += kSeparator;
        out += id;
    }
    return out;
}

CountedMatches CountedMatches::load() {
    return parse(tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kCountedMatches, ""));
}

void CountedMatches::store() const {
    tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kCountedMatches, serialise());
}

bool CountedMatches::contains(const std::string& gameId) const {
    return std::find(m_ids.begin(), m_ids.end(), gameId) != m_ids.end();
}

bool CountedMatches::add(const std::string& gameId) {
    // An id with the separator in it could not be read back as one.
    if (gameId.empty() || gameId.find(kSeparator) != std::string::npos || contains(gameId)) return false;
    m_ids.push_back(gameId);
    return true;
}

void CountedMatches::keepOnly(const std::vector<std::string>& listed) {
    // remove_if only moves the kept ids forward, in their order; erase then drops the leftover
    // tail.
    m_ids.erase(std::remove_if(m_ids.begin(), m_ids.end(),
                               [&](const std::string& id) {
                                   return std::find(listed.begin(), listed.end(), id) == listed.end();
                               }),
                m_ids.end());
}
