#pragma once
// The account form over the settings screen (its pieces are children of the hub while it is open).

namespace tvo {
class EditBox;
class MenuItem;
class Sprite;
}  // namespace tvo

struct AccountFormState {
    bool open = false;
    tvo::EditBox* userNameBox = nullptr;
    tvo::EditBox* passwordBox = nullptr;
    tvo::Sprite* userNameCaption = nullptr;
    tvo::Sprite* passwordCaption = nullptr;
    tvo::MenuItem* button = nullptr;  // Sign In or Create, by how the form was opened
};
