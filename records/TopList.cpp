/*
 * Describes the three top lists in one constant table, reads their cached ranks from the settings
 * store and builds or takes apart the texts of a row. Each helper is steered by the table entry it
 * is handed, such as its key formats and its number kind, so none of them tests for a particular
 * list.
 */
#include "records/TopList.h"

#include <cstdio>

#include "engine/UserDefault.h"
#include "state/SettingsKeys.h"

namespace tvo::records {

namespace {

// Two digits, the dot and two spaces make five, which holds for ranks up to 99.
constexpr size_t kRankPrefix = 5;  // "%2d.  "
constexpr size_t kNameSuffix = 2;  // ": "

std::string printed(const char* format, auto value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

const std::array<TopList, 3>& topLists() {
    // The tag bases lie 50 apart because a list takes 25 name tags and 25 value tags: 1 to 50, 51
    // to 100, 101 to 150.
    static const std::array<TopList, 3> lists{{
        {"fastest_pitstop", SettingsKeys::kSavFastestPitstopFmt, SettingsKeys::kSavNameFastestPitstopFmt, true, false,
         0, "%.3f sec ", "%.3f sec "},
        {"best_match_avg", SettingsKeys::kSavBestMatchAvgFmt, SettingsKeys::kSavNameBestMatchAvgFmt, true, false, 50,
         "%.3f sec ", "%.3f sec "},
        {"matches_won", SettingsKeys::kSavMatchesWonFmt, SettingsKeys::kSavNameMatchesWonFmt, false, true, 100,
         "%d win ", "%d Win "},
    }};
    return lists;
}

const TopList* topListNamed(const std::string& name) {
    for (const TopList& list : topLists())
        if (name == list.name) return &list;
    return nullptr;
}

double cachedValue(const TopList& list, int rank) {
    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    const std::string key = SettingsKeys::settingsKey(list.valueKeyFmt, rank);
    // The getter must match the type cacheTopListAnswer() stored under this key.
    if (list.wholeNumber) return settings->getIntegerForKey(key.c_str(), 0);
    return settings->getFloatForKey(key.c_str(), 0.0f);
}

std::string cachedName(const TopList& list, int rank) {
    return tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::settingsKey(list.nameKeyFmt, rank).c_str(),
                                                            "Player");
}

std::string rowNameText(int rank, const std::string& name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%2d.  ", rank);
    return prefix + name + ": ";
}

std::string rowValueText(const TopList& list, double value, bool firstBuild) {
    const char* format = firstBuild ? list.firstValueFormat : list.valueFormat;
    // "%d" needs a real int; passing the double would be undefined.
    if (list.wholeNumber) return printed(format, int(value));
    return printed(format, value);
}

std::string nameFromRowText(const std::string& text) {
    if (text.size() < kRankPrefix + kNameSuffix) return {};
    // " 3.  Ann: " has 10 characters, so 10 - 5 - 2 = 3 are taken from position 5: "Ann".
    return text.substr(kRankPrefix, text.size() - kRankPrefix - kNameSuffix);
}

}  // namespace tvo::records
