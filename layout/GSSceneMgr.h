// Builds the items of a parsed layout into nodes: the first two letters of each image's
// file name decide what is built ("im" image, "bi" pressed-look pair, "b1"/"b2"/"b3"
// buttons, "t2" toggle). Buttons and toggles go into one menu, the parent's child with
// tag kLayoutMenuTag; their tag is the index of the last item they consume.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "layout/GSLayoutItem.h"

namespace tvo {
class Node;
}

class GSSceneMgr {
public:
    static constexpr int kLayoutMenuTag = 2147483646;

    using Handler = std::function<void(tvo::Ref* sender)>;
    using Items = std::vector<tvo::RefPtr<GSLayoutItem>>;

    // Alignment 0 and the selected-image offset on.
    static void initSpritesInNode(const Handler& handler, const char* className, tvo::Node* parent, const Items& items,
                                  int first, int end);
    static void initSpritesInNode(const Handler& handler, const char* className, tvo::Node* parent, const Items& items,
                                  int first, int end, int alignment, bool selectedOffset);

    // Places node at the item's designer position; the mode picks the anchor (0 top left,
    // 1 top right, 2 bottom left, 3 bottom right, 5 centre; others leave the node alone).
    static void adjustNode(tvo::Node* node, const GSLayoutItem* item, int alignment, const tvo::Size& winSize);
    // Anchor (0, 1) and the item's offset from the reference item (unless skip).
    static void adjustNode(tvo::Node* node, const GSLayoutItem* item, const GSLayoutItem* reference, bool skip);
    static void adjustNode(tvo::Node* node, const GSLayoutItem* item, const GSLayoutItem* reference);

    // The file name of an item: the text after the last backslash of its path.
    static std::string fileNameOf(const GSLayoutItem* item);
};
