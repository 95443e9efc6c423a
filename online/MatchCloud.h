// The cloud services as the match screens call them: each call first initialises the service
// with the build's keys, as the service asks of every caller.
#pragma once

#include <map>
#include <string>

#include "cloud/CloudAPI.h"

namespace tvo {
class Ref;
}

namespace MatchCloud {

// "games_" + the signed-in player's name ("none" when nobody is).
std::string ownCollection();
std::string signedInName();

void findAll(tvo::Ref* target, tvo::cloud::Completion done);
void findMatch(const std::string& gameId, tvo::Ref* target, tvo::cloud::Completion done);
// The same text into both players' collections, the creator's first.
void updateBoth(const std::string& gameId, const std::string& creator, const std::string& opponent,
                const std::string& json, tvo::Ref* target, tvo::cloud::Completion creatorDone,
                tvo::cloud::Completion opponentDone);
// A turn notification: "alert", "sound", "badge" and "game_id".
void notify(const std::string& userName, const std::string& alert, const std::string& gameId, tvo::Ref* target);

}  // namespace MatchCloud
