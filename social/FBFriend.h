// One friend as the Android side delivers it.
#pragma once

#include <string>
#include <vector>

struct FBFriend {
    std::string id;    // the same text as name
    std::string name;  // shown in the list and used as the opponent's cloud user name
};

// The friend list text: every name followed by ";". Every byte other than ";" belongs to
// the current name; at ";" a friend with that name is appended (also an empty one); text
// after the last ";" is dropped.
std::vector<FBFriend> parseFriendList(const std::string& text);
