/*
 * Turns a top-list answer into cached ranks. cacheTopListAnswer() checks the status and the list
 * name, then rankedUsers() has reduceEntries() drop unusable entries and keep one per user before
 * flip_map() sorts them. Only after that is the settings store written, so a refused answer leaves
 * it untouched.
 */
#include "records/TopListAnswer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "social/AccountName.h"
#include "state/SettingsKeys.h"

namespace tvo::records {

namespace {

// Protects the casts in cacheTopListAnswer(): converting a double outside the target's range is
// undefined. Counts are truncated before the test just as they are before the cast, so
// 2147483647.5 still fits an int.
bool fitsCache(const TopList& list, double score) {
    if (!std::isfinite(score)) return false;
    if (list.wholeNumber) return std::trunc(score) >= double(INT_MIN) && std::trunc(score) <= double(INT_MAX);
    return std::fabs(score) <= double(FLT_MAX);
}

}  // namespace

std::vector<PlayerStat> reduceEntries(const TopList& list, const std::vector<tvo::cloud::RankEntry>& entries) {
    // Visiting the entries in this order and letting each visit overwrite leaves the user's first
    // entry for a count list and the last one for the time lists.
    const bool firstCounts = list.wholeNumber;
    std::unordered_map<std::string, size_t> userAt;  // user -> index of the entry that counts
    size_t skipped = 0;
    const size_t n = entries.size();
    for (size_t step = 0; step < n; ++step) {
        // With three entries a count list visits 2, 1, 0, so entry 0 is written last and stays.
        const size_t i = firstCounts ? n - 1 - step : step;
        const tvo::cloud::RankEntry& entry = entries[i];
        // Tested before the map is touched, so a bad entry can't displace a usable one of the same
        // user.
        if (!AccountName::isUsableUserName(entry.userName) || !fitsCache(list, entry.score)) {
            ++skipped;
            continue;
        }
        userAt[entry.userName] = i;
    }
    if (skipped > 0) tvo::log("RECORDS: %zu entries of '%s' skipped (unusable name or score)", skipped, list.name);

    // The hash map has no dependable order. Marking the chosen indices and walking the entries
    // again restores the service's order, which flip_map() needs to settle ties.
    std::vector<bool> counts(n, false);
    for (const auto& [user, index] : userAt) counts[index] = true;
    std::vector<PlayerStat> byUser;
    byUser.reserve(userAt.size());
    for (size_t i = 0; i < n; ++i)
        if (counts[i]) byUser.push_back({entries[i].userName, entries[i].score});
    return byUser;
}

std::vector<PlayerStat> rankedUsers(const TopList& list, const std::vector<tvo::cloud::RankEntry>& entries) {
    std::vector<PlayerStat> ranked;
    // The temporary map lives until the loop ends, so binding references to its pairs is sound.
    for (const auto& [score, user] : flip_map(reduceEntries(list, entries), list.ascending))
        ranked.push_back({user, score});
    return ranked;
}

bool cacheTopListAnswer(const tvo::cloud::CloudResponse& response) {
    if (response.statusCode != 200) {
        tvo::log("RECORDS: top list '%s' answered %ld; cache unchanged", response.listName.c_str(),
                 response.statusCode);
        return false;
    }
    const TopList* list = topListNamed(response.listName);
    if (!list) {
        tvo::log("RECORDS: an answer for an unknown top list; cache unchanged");
        return false;
    }
    const std::vector<PlayerStat> ranked = rankedUsers(*list, response.rankings);
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    // Index 0 becomes rank 1, and users past rank 25 are not cached.
    for (size_t i = 0; i < ranked.size() && i < size_t(kRanks); ++i) {
        const int rank = int(i) + 1;
        const std::string valueKey = SettingsKeys::settingsKey(list->valueKeyFmt, rank);
        if (list->wholeNumber)
            settings->setIntegerForKey(valueKey.c_str(), int(std::trunc(ranked[i].score)));
        else
            settings->setFloatForKey(valueKey.c_str(), float(ranked[i].score));
        settings->setStringForKey(SettingsKeys::settingsKey(list->nameKeyFmt, rank).c_str(), ranked[i].userName);
    }
    return true;
}

}  // namespace tvo::records
