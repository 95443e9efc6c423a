#pragma once
// The trouble maker chooser and the match creation it is part of: the opponent kept while it is
// open, the code picked, and whether the creator's copy of the new match was stored.

#include <string>

namespace tvo {
class Layer;
class MenuItemSprite;
}  // namespace tvo

struct TroubleMakerChooserState {
    tvo::Layer* screen = nullptr;           // screen 12
    tvo::MenuItemSprite* button = nullptr;  // Skip / Continue
    tvo::MenuItemSprite* items[3] = {};     // by code - 1
    std::string pendingOpponent;            // kept while the chooser is open
    int chosen = 0;                         // TroubleMakerCode picked
    bool decided = false;                   // the chooser has been closed for the current action
    bool forOpponentTurn = false;
    bool ownCopyStored = false;  // the creator's copy of the new match was stored
};
