/*
 * Follows one finger at a time over the menu's child items and activates the item it lifts from.
 * ccTouchBegan claims the touch and records its id; the later handlers do nothing unless
 * m_tracking is set and the id matches. m_selected holds the item now shown as pressed and may be
 * empty while tracking goes on. Began and moved share the hit test in itemForTouch, so both skip
 * hidden and disabled items.
 */
#include "engine/Menu.h"

#include "engine/Director.h"

namespace tvo {

Menu::Menu() {
    m_anchor = Vec2(0, 0);
    m_ignoreAnchor = true;
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createAutoreleasedWith<Menu>([&](Menu& menu) { return menu.initWithArray(items); });
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setTouchMode(Touch::DispatchMode::OneByOne);
    setTouchPriority(kHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Null entries use up no z: {a, nullptr, b} puts a at 0 and b at 1. Later items draw on top
    // and win the hit test.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::addChild(Node* child, int z, int tag) { Layer::addChild(child, z, tag); }

void Menu::removeChild(Node* child, bool cleanup) {
    // Also reached from removeAllChildrenWithCleanup. With tracking dropped, the rest of this
    // finger's touch does nothing.
    if (m_selected.get() == child) {
        m_selected.reset();
        m_tracking = false;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding cancels the one padding too many. Heights 40 and 60 with padding 5 give
    // 105, so y starts at 52.5 and the centres land at 32.5 and -22.5.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(const Vec2& point) const {
    const auto& children = getChildren();
    // Topmost first: children are in drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->worldBoundingBox().containsPoint(point)) return item;
    }
    return nullptr;
}

void Menu::registerWithTouchDispatcher() {
    // One at a time at the menu priority, swallowing (set up by initWithArray).
    Layer::registerWithTouchDispatcher();
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
    if (m_tracking || !m_enabled || !isRunning()) return false;
    // itemForTouch checks only the item's own visibility, so a hidden menu or ancestor is ruled
    // out here.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    m_selected = item;
    m_tracking = true;
    m_trackedId = touch->getID();
    item->selected();
    return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*) {
    if (!m_tracking || touch->getID() != m_trackedId) return;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (item == m_selected.get()) return;
    // Off all items m_selected becomes empty but tracking stays, so sliding back onto an item
    // selects it again.
    if (m_selected) m_selected->unselected();
    m_selected = item;
    if (item) item->selected();
}

void Menu::ccTouchEnded(Touch* touch, Event*) {
    if (!m_tracking || touch->getID() != m_trackedId) return;
    m_tracking = false;
    // The members are cleared before any item code runs, so a call-back that takes the menu off
    // the scene leaves onExit nothing to undo.
    RefPtr<MenuItem> item = m_selected;
    m_selected.reset();
    if (!item) return;
    item->unselected();
    // Held by `item` and by the dispatcher's hold on this menu: the call-back may remove either.
    if (item->isEnabled() && item->isVisible()) item->activate();
}

void Menu::ccTouchCancelled(Touch* touch, Event*) {
    if (!m_tracking || touch->getID() != m_trackedId) return;
    m_tracking = false;
    if (m_selected) m_selected->unselected();
    m_selected.reset();
}

void Menu::onExit() {
    if (m_tracking && m_selected) m_selected->unselected();
    m_tracking = false;
    m_selected.reset();
    Layer::onExit();
}

}  // namespace tvo
