#pragma once
// The Facebook friends screen: the last friend list received and the rows built for it.

#include <vector>

#include "social/FBFriend.h"

namespace tvo {
class Layer;
}  // namespace tvo

struct FBFriendsScreenState {
    tvo::Layer* screen = nullptr;  // screen 7
    std::vector<FBFriend> friends;
    tvo::Layer* list = nullptr;  // container of the friend rows (tags 1 to n)
};
