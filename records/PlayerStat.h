// One top-list entry, and the turn of a per-user score table into a table ordered by score.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvo::records {

struct PlayerStat {
    std::string userName;
    double score = 0.0;
};

// (score, user name) of one entry.
inline std::pair<double, std::string> flip_pair(const PlayerStat& stat) { return {stat.score, stat.userName}; }

using ScoreOrder = std::function<bool(double, double)>;
using FlippedMap = std::multimap<double, std::string, ScoreOrder>;

// Users ordered by score, lowest first when `ascending`, else highest first. `byUser` holds one
// entry per user; users with equal scores keep their order in it (a multimap keeps equal keys in
// the order they were inserted).
inline FlippedMap flip_map(const std::vector<PlayerStat>& byUser, bool ascending) {
    ScoreOrder order = ascending ? ScoreOrder(std::less<double>()) : ScoreOrder(std::greater<double>());
    FlippedMap flipped(order);
    for (const PlayerStat& stat : byUser) flipped.insert(flip_pair(stat));
    return flipped;
}

}  // namespace tvo::records
