// The three online top lists the records screen mirrors, and how each one is cached in the settings
// store: 25 ranks numbered from 1, a value key and a name key per rank, a rank present when its
// value is not zero.
#pragma once

#include <array>
#include <string>

namespace tvo::records {

inline constexpr int kRanks = 25;

struct TopList {
    const char* name;              // the cloud top list, named like the statistic it carries
    const char* valueKeyFmt;       // "sav_..._%d": float, or int for a whole-number list
    const char* nameKeyFmt;        // "sav_name_..._%d": string
    bool ascending;                // lowest first (times); otherwise highest first
    bool wholeNumber;              // the value is a count, cached as an int
    int nameTagBase;               // row tags: name label base + rank, value label base + 25 + rank
    const char* valueFormat;       // the value label's text on every refresh
    const char* firstValueFormat;  // the value label's text when its row is built
};

// In screen order: fastest pit stops, best match averages, most matches won.
const std::array<TopList, 3>& topLists();
// The list of that name, or nullptr.
const TopList* topListNamed(const std::string& name);

// The cached rank (1 to 25) of a list: its value (0 when absent) and name (default "Player").
double cachedValue(const TopList& list, int rank);
std::string cachedName(const TopList& list, int rank);
inline bool isPresent(const TopList& list, int rank) { return cachedValue(list, rank) != 0.0; }

// A row's texts: "%2d.  %s: " with the rank and the name, and the value in the list's format.
std::string rowNameText(int rank, const std::string& name);
std::string rowValueText(const TopList& list, double value, bool firstBuild = false);
// The opponent a row names: its name text without the five characters of rank and separator in
// front and the ": " behind (empty for a text too short to hold them).
std::string nameFromRowText(const std::string& text);

}  // namespace tvo::records
