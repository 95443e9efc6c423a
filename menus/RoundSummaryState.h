#pragma once
// The round summary: both players' labels, the eight value labels and the count-up that fills them.

namespace tvo {
class Layer;
class LabelTTF;
}  // namespace tvo

struct RoundSummaryState {
    tvo::Layer* screen = nullptr;  // screen 4
    tvo::LabelTTF* title = nullptr;
    tvo::LabelTTF* ownName = nullptr;
    tvo::LabelTTF* oppName = nullptr;
    tvo::LabelTTF* ownInitial = nullptr;
    tvo::LabelTTF* oppInitial = nullptr;
    tvo::LabelTTF* values[8] = {};  // own total, nuts, penalty, final; then the other player's
    int countUpStep = 0;
    float countUpValue = 0;
    float countUpTarget = 0;
    int roundOutcome = 0;  // 0 none, 1 won, 2 lost, 4 turn passed
};
