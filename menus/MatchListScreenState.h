#pragma once
// The match list: the matches the last list request returned, sorted by whose turn it is, and the
// rows built for them.

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "state/GameProperties.h"

namespace tvo {
class Layer;
class Node;
}  // namespace tvo

struct MatchListScreenState {
    tvo::Layer* screen = nullptr;   // screen 2
    tvo::Layer* content = nullptr;  // the scrolled content of the list
    std::vector<tvo::RefPtr<tvo::Node>> rows;
    std::vector<GameProperties> myTurn, theirTurn, completed;
    std::vector<std::string> createdHere;  // ids of listed matches the signed-in player created
    float scrollY = 0;
    bool current = false;  // the list shows the signed-in player's matches as last loaded
};
