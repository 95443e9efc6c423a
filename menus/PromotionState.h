#pragma once
// The promotion tile on the match list, once its logo has been downloaded.

namespace tvo {
class Sprite;
}  // namespace tvo

struct PromotionState {
    tvo::Sprite* tile = nullptr;
};
