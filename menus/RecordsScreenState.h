#pragma once
// The records screen: its two tabs, the top lists' scrolled content and the touch that began on it
// (the records and top lists themselves are in records/).

namespace tvo {
class Layer;
class MenuItem;
}  // namespace tvo

struct RecordsScreenState {
    tvo::Layer* screen = nullptr;                // screen 11
    tvo::Layer* leaderboardContainer = nullptr;  // content of the top lists' scroll view
    tvo::MenuItem* myRecordsTab = nullptr;       // disabled while the own records show
    tvo::MenuItem* leaderboardsTab = nullptr;    // disabled while the top lists show
    float touchStartY = 0;                       // y (hub points) of the touch that began on the screen
};
