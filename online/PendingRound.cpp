/*
 * Turns a finished round into one line of text in the settings store and back. store() writes what
 * serialise() builds, and load() hands the stored text to parse(), which either returns a fully
 * checked round or nothing. The detail string is not stored; parse() rebuilds it from the section
 * times. Field order and count must therefore stay the same in serialise() and parse().
 */
#include "online/PendingRound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/UserDefault.h"
#include "online/MatchDocument.h"
#include "state/SettingsKeys.h"

namespace {
// Fields: game id, player, turn, total, loose nuts, the six section times. None of them holds '|':
// ids are capital letters, names pass the account rules, numbers are printed here.
constexpr char kSeparator = '|';

// Starts with one empty part and adds one per separator, so empty fields are kept and empty text
// gives a single part. parse() can thus rely on the count.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == kSeparator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The whole text must be a finite number: "12x", "inf" and a value too large for a double are
// refused.
bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}
}  // namespace

PendingRound PendingRound::fromSettings(const std::string& gameId, const std::string& player, int turn) {
    PendingRound pending;
    pending.gameId = gameId;
    pending.player = player;
    pending.turn = turn;
    pending.round = PlayedRound::fromSettings();
    return pending;
}

// Nine significant digits bring a float back exactly. Turn 2 with a total of 41.5 and one loose
// nut gives "2|41.5|1" after the id and the player, then the six times.
std::string PendingRound::serialise() const {
    std::string out = gameId + kSeparator + player + kSeparator + std::to_string(turn);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(round.totalTime));
    // The std::string around the buffer matters: a char plus a char pointer would move the pointer
    // instead of joining text.
    out += kSeparator + std::string(buffer) + kSeparator + std::to_string(round.looseNuts);
    for (float t : round.sectionTimes) {
        std::snprintf(buffer, sizeof buffer, "%.9g", double(t));
        out += kSeparator + std::string(buffer);
    }
    return out;
}

std::optional<PendingRound> PendingRound::parse(const std::string& text) {
    const std::vector<std::string> parts = split(text);
    // Five leading fields and six section times make 11. The empty text that clear() stores has
    // one part and ends here.
    if (parts.size() != 5 + PlayedRound::kSectionCount) return std::nullopt;
    PendingRound pending;
    pending.gameId = parts[0];
    pending.player = parts[1];
    double turn = 0, total = 0, nuts = 0;
    if (pending.gameId.empty() || pending.player.empty() || !number(parts[2], turn) || !number(parts[3], total) ||
        !number(parts[4], nuts))
        return std::nullopt;
    // Ranges and whole numbers are checked while the values are still doubles, since converting
    // one that does not fit an int is undefined.
    if (turn < 1 || turn > MatchDocument::kRounds || turn != std::floor(turn)) return std::nullopt;
    if (total <= 0 || total > 1e6 || nuts < 0 || nuts > 100 || nuts != std::floor(nuts)) return std::nullopt;
    pending.turn = int(turn);
    pending.round.totalTime = float(total);
    pending.round.looseNuts = int(nuts);
    for (int i = 0; i < PlayedRound::kSectionCount; ++i) {
        double t = 0;
        if (!number(parts[size_t(5 + i)], t) || t < 0 || t > 1e6) return std::nullopt;
        pending.round.sectionTimes[i] = float(t);
    }
    const float* t = pending.round.sectionTimes;
    pending.round.detail = MatchDocument::detailString(t[PlayedRound::kReaction], t[PlayedRound::kLeftSide],
                                                       t[PlayedRound::kRightSide], t[PlayedRound::kTires],
                                                       t[PlayedRound::kJack], t[PlayedRound::kFuel]);
    return pending;
}

std::optional<PendingRound> PendingRound::load() {
    return parse(tvo::UserDefault::getInstance()->getStringForKey(SettingsKeys::kPendingRound, ""));
}

void PendingRound::store() const {
    tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kPendingRound, serialise());
}

// Empty text stands for no waiting round, as parse() refuses it.
void PendingRound::clear() { tvo::UserDefault::getInstance()->setStringForKey(SettingsKeys::kPendingRound, ""); }
