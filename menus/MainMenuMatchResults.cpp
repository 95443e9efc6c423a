// Counting completed matches into the player's records. Either device may learn the result first
// (its own last round or resignation, or the match list after the other player ended it); each
// counts a match once, marked by its id (CountedMatches): a win adds one to "win_streak" and posts
// the wins to the "matches_won" top list, a loss sets the streak to 0.

#include <string>
#include <vector>

#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "online/CountedMatches.h"
#include "state/SettingsKeys.h"

using namespace tvo;

bool iphoneMainMenu::countMatchResult(const GameProperties& match) {
    CountedMatches counted = CountedMatches::load();
    if (!counted.add(match.gameId)) return false;
    counted.store();
    UserDefault* settings = UserDefault::getInstance();
    if (match.resultText != "You Won") {
        settings->setIntegerForKey(SettingsKeys::kWinStreak, 0);
        return false;
    }
    settings->setIntegerForKey(SettingsKeys::kWinStreak, settings->getIntegerForKey(SettingsKeys::kWinStreak, 0) + 1);
    return true;
}

void iphoneMainMenu::countListedResults() {
    bool newWin = false;
    std::vector<std::string> listed;
    int won = 0;
    for (const GameProperties& match : m_matchList.completed) {
        listed.push_back(match.gameId);
        if (match.resultText == "You Won") ++won;
        newWin |= countMatchResult(match);
    }
    CountedMatches counted = CountedMatches::load();
    counted.keepOnly(listed);
    counted.store();
    if (newWin) submitScore("matches_won", float(won));
}
