#pragma once
// The match screen: its header, the players' names and initials, the trouble maker markers and the
// Play / Resign / Rematch buttons.

namespace tvo {
class Layer;
class LabelTTF;
class MenuItem;
class Sprite;
}  // namespace tvo

struct MatchScreenState {
    tvo::Layer* screen = nullptr;  // screen 3
    tvo::Layer* content = nullptr;
    tvo::Sprite* header = nullptr;  // header image (updateHeader)
    tvo::MenuItem* playButton = nullptr;
    tvo::MenuItem* resignButton = nullptr;
    tvo::MenuItem* rematchButton = nullptr;
    tvo::Sprite* ownTroubleMarker = nullptr;
    tvo::Sprite* oppTroubleMarker = nullptr;
    tvo::LabelTTF* ownNameLabel = nullptr;
    tvo::LabelTTF* oppNameLabel = nullptr;
    tvo::LabelTTF* ownInitialLabel = nullptr;
    tvo::LabelTTF* oppInitialLabel = nullptr;
    tvo::Sprite* ownAvatar = nullptr;  // the discs under the initials
    tvo::Sprite* oppAvatar = nullptr;
    bool playShownBeforeResign = false;  // Play comes back when the resign question is answered No
};
