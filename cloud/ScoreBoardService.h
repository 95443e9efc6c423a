// Top lists: one best score per list and user.
#pragma once

#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class ScoreBoardService {
public:
    static ScoreBoardService* getInstance();
    void SaveUserScore(const std::string& listName, const std::string& userName, double score, tvo::Ref* target,
                       Completion done);
    // 200 and at most 100 (name, score) entries, best first, ties in the order posted.
    void GetTopRankings(const std::string& listName, tvo::Ref* target, Completion done);
};

}  // namespace tvo::cloud
