// A player's badge on the match screens: the capitalised first letter of the name on a disc whose
// colour comes from the name, so each player keeps one colour on every screen and device.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace tvo {
class LabelTTF;
class Sprite;
}  // namespace tvo

class MatchAvatarBadge {
public:
    static constexpr int kDiscSize = 72;  // pixels of the disc's picture

    // The disc's colour for a name (the same name always gives the same colour).
    static tvo::Color3B colourOf(const std::string& name);
    // The first letter of the name, capitalised when it is a Latin letter; "?" for an empty name.
    static std::string initialOf(const std::string& name);
    // A disc sprite (its picture made once per colour and kept in the texture cache).
    static tvo::Sprite* createDisc();
    // Shows `name` on a disc and its initial label: the disc takes the name's colour, the
    // letter is white.
    static void show(tvo::Sprite* disc, tvo::LabelTTF* initial, const std::string& name);
};
