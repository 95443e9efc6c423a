// A layer of menu items. One-at-a-time touches at priority kHandlerPriority, swallowing.
//
// The touched item is the enabled, visible item whose world bounding box holds the point (the
// topmost when several do). It is selected on began, selection follows the finger, and it is
// activated when the finger lifts over it. A menu sits at (0, 0) with anchor (0, 0); its items
// are positioned in menu space.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/PointerList.h"

namespace tvo {

class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    static constexpr float kDefaultPadding = 5;

    Menu();
    [[nodiscard]] static Menu* create();
    [[nodiscard]] static Menu* create(std::initializer_list<MenuItem*> items);
    [[nodiscard]] static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // Menu::create(a, b, c) and the older Menu::create(a, b, c, NULL).
    template <class... More>
    [[nodiscard]] static Menu* create(MenuItem* first, More... more) {
        std::vector<MenuItem*> all;
        detail::collectPointers<MenuItem>(all, first, more...);
        return createWithArray(all);
    }
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithArray(const std::vector<MenuItem*>& items);

    using Layer::addChild;
    void addChild(Node* child, int z, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void alignItemsVertically(float padding = kDefaultPadding);
    void alignItemsHorizontally(float padding = kDefaultPadding);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item under a point in design space, or nullptr.
    MenuItem* itemForTouch(const Vec2& designPoint) const;

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

private:
    bool m_enabled = true;
    bool m_tracking = false;
    int m_trackedId = -1;
    RefPtr<MenuItem> m_selected;
};

}  // namespace tvo
