/*
 * Splits the friend list in a single pass: "Ann;;Bo" gives "Ann" and an empty friend.
 */
#include "social/FBFriend.h"

std::vector<FBFriend> parseFriendList(const std::string& text) {
    std::vector<FBFriend> friends;
    std::string current;
    for (char byte : text) {
        // Comparing bytes keeps UTF-8 names whole, as no multi-byte character contains ";".
        if (byte == ';') {
            friends.push_back(FBFriend{current, current});
            current.clear();
        } else {
            current.push_back(byte);
        }
    }
    return friends;  // text after the last ";" is dropped
}
