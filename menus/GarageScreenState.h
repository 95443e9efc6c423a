#pragma once
// The garage screen's nodes: the sliding car list, the picture of the chosen car in the hub's left
// column, and the five car families whose tiles open a row of variants.

#include <vector>

#include "engine/Ref.h"

namespace tvo {
class Layer;
class Sprite;
}  // namespace tvo

struct GarageScreenState {
    tvo::Layer* screen = nullptr;       // screen 6
    tvo::Layer* list = nullptr;         // the car tiles, slid left while a family's row is open
    tvo::Sprite* carPicture = nullptr;  // the chosen car, shown in the hub's left column
    float shiftWidth = 380.0f;          // how far the list slides for a family's row
    float viewTop = 0.0f;               // the lower edge of the top bar: the list shows below it
    std::vector<tvo::RefPtr<tvo::Sprite>> family1, family2, family3, family9, family12;
};
