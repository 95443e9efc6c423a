#pragma once
// Finding an opponent by name: the search popup's box while the popup is up and the result screen.

namespace tvo {
class EditBox;
class Layer;
}  // namespace tvo

struct SearchState {
    tvo::Layer* resultScreen = nullptr;  // screen 8
    tvo::EditBox* box = nullptr;         // the popup's box while the popup is up
};
