/*
 * Turns a range of layout items into sprites and menu buttons below a parent node.
 * initSpritesInNode walks the range by index, and the file name prefix decides how many
 * consecutive items form one control. adjustNode converts the designer's top-down coordinates to
 * the scene's bottom-up ones. Sprites join the parent at once, while buttons and toggles gather in
 * a menu that is attached after the loop. They share one handler, so the tag, an item index, tells
 * them apart.
 */
#include "layout/GSSceneMgr.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// The sprite for an item's image, or nullptr (logged) when the file is not in the pack.
tvo::Sprite* spriteFor(const std::string& fileName) {
    // Checked before creation, so a missing picture costs only its own control; callers must test
    // the result for null.
    if (!tvo::FileUtils::getInstance()->isFileExist(fileName)) {
        tvo::log("LAYOUT: image '%s' not found; item skipped", fileName.c_str());
        return nullptr;
    }
    return tvo::Sprite::create(fileName);
}

}  // namespace

std::string GSSceneMgr::fileNameOf(const GSLayoutItem* item) {
    const std::string& path = item->imagePath;
    // "a\b\im1.png" gives "im1.png"; a path ending in a backslash gives an empty name, which
    // matches no prefix.
    const size_t backslash = path.find_last_of('\\');
    return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

void GSSceneMgr::initSpritesInNode(const Handler& handler, const char* className, tvo::Node* parent, const Items& items,
                                   int first, int end) {
    initSpritesInNode(handler, className, parent, items, first, end, 0, true);
}

void GSSceneMgr::initSpritesInNode(const Handler& handler, const char* className, tvo::Node* parent, const Items& items,
                                   int first, int end, int alignment, bool selectedOffset) {
    if (!parent) return;
    const tvo::Size winSize = tvo::Director::getInstance()->getWinSize();
    // The range is half-open and clamped to the list, so an oversized end means "to the last
    // item". If nothing remains, the loop is skipped and an empty menu is still attached.
    if (first < 0) first = 0;
    if (end > static_cast<int>(items.size())) end = static_cast<int>(items.size());

    tvo::Menu* menu = tvo::Menu::create();
    // With the menu's origin on the parent's, the positions adjustNode computes mean the same for
    // a button in the menu as for a sprite in the parent.
    menu->setPosition(tvo::Vec2(0, 0));
    menu->setAnchorPoint(tvo::Vec2(0, 0));
    bool pairOpen = false;

    // Used as "return errorStop()", so it ends the whole build: sprites already added stay in the
    // parent, but the menu with the buttons made so far is not attached.
    auto errorStop = [] { std::printf("Error, next image is greater than end index\n"); };
    // Places a button or toggle by the item of its first image and puts it in the menu.
    auto addButton = [&](tvo::MenuItem* button, const GSLayoutItem* item, const std::string& fileName, const char* kind,
                         int tag) {
        adjustNode(button, item, alignment, winSize);
        button->setTag(tag);
        menu->addChild(button, tag, tag);
        // The printed number is the tag plus 2; the button itself keeps the plain tag, so tag 7 is
        // logged as 9.
        std::printf("%s%s tag: %d\n", kind, fileName.c_str(), tag + 2);
    };

    for (int i = first; i < end; ++i) {
        const GSLayoutItem* item = items[i].get();
        const std::string fileName = fileNameOf(item);
        const std::string prefix = fileName.substr(0, 2);

        if (prefix == "im" || prefix == "bi") {
            const bool hidden = prefix == "bi" && pairOpen;
            // Flipped before the picture is loaded, so a missing file does not shift later pairs.
            // With "bi" items at 3, 4, 5 and 6, items 3 and 5 are shown and 4 and 6 start hidden.
            if (prefix == "bi") pairOpen = !pairOpen;
            tvo::Sprite* sprite = spriteFor(fileName);
            if (!sprite) continue;
            sprite->setVisible(!hidden);
            adjustNode(sprite, item, alignment, winSize);
            parent->addChild(sprite, 0, i);
            std::printf("add child:%s tag: %d\n", fileName.c_str(), i);
        } else if (prefix == "b1") {
            tvo::Sprite* normal = spriteFor(fileName);
            if (!normal) continue;
            addButton(tvo::MenuItemSprite::create(normal, nullptr, nullptr, handler), item, fileName, "b2:", i);
        } else if (prefix == "b2") {
            // Tested against the range's end, not the list's size, so a control may not borrow
            // images from beyond its range.
            if (i + 1 >= end) return errorStop();
            const GSLayoutItem* selectedItem = items[i + 1].get();
            tvo::Sprite* normal = spriteFor(fileName);
            tvo::Sprite* selected = spriteFor(fileNameOf(selectedItem));
            if (normal && selected) {
                tvo::MenuItemSprite* button = tvo::MenuItemSprite::create(normal, selected, nullptr, handler);
                // The button puts its images' lower-left corners at (0, 0); the pressed image
                // then moves to its designer offset from the normal one.
                if (selectedOffset) {
                    // A normal image at left 100, top 50 and a pressed one at left 103, top 54
                    // give the position (3, 4). The anchor must be set afterwards, because
                    // adjustNode sets it to (0, 1).
                    adjustNode(selected, selectedItem, item);
                    selected->setAnchorPoint(tvo::Vec2(0, 0));
                }
                addButton(button, item, fileName, "b2:", i + 1);
            }
            // Advances even when a picture was missing, so the pressed image is not read as a
            // control of its own. A pair at 4 and 5 gets tag 5, and the loop goes on at 6.
            i += 1;
        } else if (prefix == "b3") {
            if (i + 1 >= end) return errorStop();
            tvo::Sprite* normal = spriteFor(fileName);
            if (i + 2 >= end) return errorStop();
            tvo::Sprite* selected = spriteFor(fileNameOf(items[i + 1].get()));
            tvo::Sprite* disabled = spriteFor(fileNameOf(items[i + 2].get()));
            // All three pictures are required. Images at 7, 8 and 9 make one button with tag 9,
            // placed by item 7.
            if (normal && selected && disabled)
                addButton(tvo::MenuItemSprite::create(normal, selected, disabled, handler), item, fileName,
                          "b2:", i + 2);
            i += 2;
        } else if (prefix == "t2") {
            if (i + 1 >= end) return errorStop();
            tvo::Sprite* off = spriteFor(fileName);
            tvo::Sprite* on = spriteFor(fileNameOf(items[i + 1].get()));
            if (off && on) {
                tvo::MenuItem* stateOff = tvo::MenuItemSprite::create(off, nullptr, nullptr, handler);
                tvo::MenuItem* stateOn = tvo::MenuItemSprite::create(on, nullptr, nullptr, handler);
                // The order fixes the state indexes: the first image is state 0, the second state
                // 1.
                tvo::MenuItemToggle* toggle = tvo::MenuItemToggle::createWithCallback(
                    handler, std::vector<tvo::MenuItem*>{stateOff, stateOn});
                addButton(toggle, item, fileName, "t2:", i + 1);
            }
            i += 1;
        }
        // Any other prefix builds nothing; the index is skipped.
    }
    parent->addChild(menu, 0, kLayoutMenuTag);
}

void GSSceneMgr::adjustNode(tvo::Node* node, const GSLayoutItem* item, int alignment, const tvo::Size& winSize) {
    // The size comes from the node as it stands, not from the item's width and height. The modes
    // cover the same area and differ only in anchor: for a 40x30 node at left 10, top 20 in a
    // 320-high window, mode 0 gives (10, 300), mode 2 (10, 270) and mode 5 (30, 285).
    const tvo::Rect box = node->boundingBox();
    const float w = box.size.width;
    const float h = box.size.height;
    const float H = winSize.height;
    switch (alignment) {
        case 0:
            node->setAnchorPoint(tvo::Vec2(0, 1));
            node->setPosition(tvo::Vec2(item->left, H - item->top));
            break;
        case 1:
            node->setAnchorPoint(tvo::Vec2(1, 1));
            node->setPosition(tvo::Vec2(item->left + w, H - item->top));
            break;
        case 2:
            node->setAnchorPoint(tvo::Vec2(0, 0));
            node->setPosition(tvo::Vec2(item->left, H - item->top - h));
            break;
        case 3:
            node->setAnchorPoint(tvo::Vec2(1, 0));
            node->setPosition(tvo::Vec2(item->left + w, H - item->top - h));
            break;
        case 5:
            node->setAnchorPoint(tvo::Vec2(0.5f, 0.5f));
            node->setPosition(tvo::Vec2(item->left + w / 2, H - item->top - h / 2));
            break;
        default: break;
    }
}

void GSSceneMgr::adjustNode(tvo::Node* node, const GSLayoutItem* item, const GSLayoutItem* reference, bool skip) {
    if (skip) return;
    node->setAnchorPoint(tvo::Vec2(0, 1));
    node->setPosition(tvo::Vec2(item->left - reference->left, item->top - reference->top));
}

void GSSceneMgr::adjustNode(tvo::Node* node, const GSLayoutItem* item, const GSLayoutItem* reference) {
    adjustNode(node, item, reference, false);
}
