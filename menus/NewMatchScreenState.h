#pragma once
// The new-match screen: its list of options (tagged iphoneMainMenu::kFirstOptionTag and up).

#include <vector>

#include "engine/Ref.h"

namespace tvo {
class Layer;
class Sprite;
}  // namespace tvo

struct NewMatchScreenState {
    tvo::Layer* screen = nullptr;  // screen 5
    tvo::Layer* list = nullptr;
    std::vector<tvo::RefPtr<tvo::Sprite>> options;
};
