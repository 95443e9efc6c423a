#pragma once
// The settings screen: the account buttons of the signed-out and signed-in states and the name of
// the signed-in player.

namespace tvo {
class Layer;
class LabelTTF;
class MenuItem;
class Sprite;
}  // namespace tvo

struct SettingsScreenState {
    tvo::Layer* screen = nullptr;  // screen 10
    bool fromMenu = false;         // opened from the left column, not on the way to a random opponent
    tvo::MenuItem* signInButton = nullptr;
    tvo::MenuItem* createAccountButton = nullptr;
    tvo::MenuItem* fbSignInButton = nullptr;
    tvo::MenuItem* fbSignOutButton = nullptr;
    tvo::MenuItem* signOutButton = nullptr;
    tvo::Sprite* signedInAsImage = nullptr;
    tvo::LabelTTF* signedInName = nullptr;
};
