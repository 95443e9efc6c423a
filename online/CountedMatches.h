// The completed matches this device has already counted into "win_streak" and the "matches_won"
// top list. Each player's device counts a match once, when it first learns the result: from its
// own last write (the last round, a resignation) or from the match list.
#pragma once

#include <string>
#include <vector>

class CountedMatches {
public:
    // The ids kept in the settings store.
    static CountedMatches load();
    void store() const;

    bool contains(const std::string& gameId) const;
    // Adds the id; false when it was counted before.
    bool add(const std::string& gameId);
    // Keeps only the ids in `listed` (the completed matches the service still lists), so the
    // marker does not grow without end.
    void keepOnly(const std::vector<std::string>& listed);

    const std::vector<std::string>& ids() const { return m_ids; }
    static CountedMatches parse(const std::string& text);
    std::string serialise() const;

private:
    std::vector<std::string> m_ids;
};
