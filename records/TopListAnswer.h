// What a top-list answer of the cloud service does to the local cache.
//
// The answer is outside input: it may hold thousands of entries, one user several times, names the
// game cannot show and scores the cache cannot hold. Only an answer with status 200 for one of the
// three lists is taken. Entries with an unusable name (empty, over 64 bytes, control characters) or
// a score the cache cannot hold (a count beyond the int range, a time beyond the float range) are
// skipped with a log line. The rest are reduced to one score per user: for "matches_won" the
// user's first entry counts, for the other lists the last. The users are then ordered by score,
// lowest first for the two time lists and highest first for "matches_won"; users with equal scores
// keep the service's order (it sends ties with the earlier post first). The first 25 are written
// as ranks 1, 2, 3 ...; ranks beyond the number of users received keep what they held.
#pragma once

#include <string>
#include <vector>

#include "cloud/CloudResponse.h"
#include "records/PlayerStat.h"
#include "records/TopList.h"

namespace tvo::records {

// One score per user, in the service's order of the entries that count.
std::vector<PlayerStat> reduceEntries(const TopList& list, const std::vector<tvo::cloud::RankEntry>& entries);
// The users of an answer in rank order (all of them, not only the first 25).
std::vector<PlayerStat> rankedUsers(const TopList& list, const std::vector<tvo::cloud::RankEntry>& entries);
// Writes the answer into the cache of the list it names; answers false (and writes nothing) for
// another status or list name.
bool cacheTopListAnswer(const tvo::cloud::CloudResponse& response);

}  // namespace tvo::records
