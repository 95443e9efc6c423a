/*
 * Implements the pressable nodes that a menu selects, unselects and activates. The base class
 * holds the enabled and selected flags and the call-back; the derived classes override the state
 * changes to bring their child nodes into line with those flags. Images and labels are plain
 * pointers kept alive by the child list, while a toggle retains its sub-items itself because just
 * one of them is a child at a time.
 */
#include "engine/MenuItem.h"

#include <algorithm>

#include "engine/Sprite.h"

namespace tvo {

// ---- MenuItem ----

MenuItem::MenuItem() { m_anchor = Vec2(0.5f, 0.5f); }

bool MenuItem::init() { return true; }

bool MenuItem::initWithCallback(Callback cb) {
    m_callback = std::move(cb);
    return true;
}

void MenuItem::activate() {
    // Calling an empty std::function would throw, so an item without a call-back stops here.
    if (!m_enabled || !m_callback) return;
    // The call-back may drop the last other reference to this item; the hold keeps it alive until
    // cb returns.
    RefPtr<MenuItem> hold(this);
    Callback cb = m_callback;  // the call-back may replace itself
    cb(this);
}

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }

// Scale and rotation are left out, unlike in boundingBox. Position (100, 50), size 40 x 20 and
// anchor (0.5, 0.5) give a rectangle at (80, 40) of 40 x 20.
Rect MenuItem::rect() const {
    return Rect(m_position.x - m_contentSize.width * m_anchor.x, m_position.y - m_contentSize.height * m_anchor.y,
                m_contentSize.width, m_contentSize.height);
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(cb));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback cb) {
    return create(normal, selected, nullptr, std::move(cb));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int z) {
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // addChild ignores a node that already has a parent, so the image is detached first.
        // Without cleanup its actions and schedules survive the move, and the pool keeps it valid
        // until addChild retains it.
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, z);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image, 0);
    // The normal image alone sets the item's size, so the touch area stays the same when another
    // image is shown.
    if (m_normal) setContentSize(m_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image, 0); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(m_disabled, image, 0); }

void MenuItemSprite::updateImagesVisibility() {
    // The normal image is the fallback: a disabled item without a disabled image shows it, even
    // while selected.
    Node* shown = m_normal;
    if (!m_enabled && m_disabled)
        shown = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage)
        shown = m_selectedImage;
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// The images need no call of their own: visit multiplies the item's opacity into its children.
void MenuItemSprite::setOpacity(uint8_t opacity) { Node::setOpacity(opacity); }

void MenuItemSprite::setColor(const Color3B& color) {
    // Colour is not passed down when drawing, so it is copied to the images present now.
    Node::setColor(color);
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setColor(color);
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback cb) {
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, disabledFile, std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Callback cb) {
    return create(normalFile, selectedFile, "", std::move(cb));
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, Callback cb) {
    Node* normal = Sprite::create(normalFile);
    Node* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Node* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return MenuItemSprite::init(normal, selected, disabled, std::move(cb));
}

// ---- MenuItemLabel ----

MenuItemLabel* MenuItemLabel::create(Node* label, Callback cb) {
    return createAutoreleased<MenuItemLabel>(label, std::move(cb));
}

bool MenuItemLabel::init(Node* label, Callback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // The old label is removed with cleanup, which ends its actions and schedules.
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (!label) return;
    if (label->getParent()) label->removeFromParentAndCleanup(false);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    m_colorBackup = label->getColor();
    setContentSize(label->getContentSize());
}

void MenuItemLabel::setEnabled(bool enabled) {
    // The comparison needs the old flag, so the base call comes last. Without it, a second
    // setEnabled(false) would store the disabled colour as the one to restore.
    if (m_enabled != enabled && m_label) {
        if (!enabled) {
            m_colorBackup = m_label->getColor();
            m_label->setColor(m_disabledColor);
        } else {
            m_label->setColor(m_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemToggle ----

MenuItemToggle* MenuItemToggle::createWithCallback(Callback cb, std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(cb), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback cb, const std::vector<MenuItem*>& items) {
    return createAutoreleased<MenuItemToggle>(std::move(cb), items);
}

bool MenuItemToggle::init(Callback cb, const std::vector<MenuItem*>& items) {
    if (!initWithCallback(std::move(cb))) return false;
    for (MenuItem* item : items) addSubItem(item);
    // An index past the end makes setSelectedIndex(0) do its work; with m_index at 0 it would
    // return early and show nothing. If the list is empty the index stays here and getSelectedItem
    // gives nullptr.
    m_index = ~0u;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item) m_items.push_back(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const { return m_index < m_items.size() ? m_items[m_index] : nullptr; }

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= m_items.size() || index == m_index) return;
    // No cleanup, since the sub-item may be shown again; m_items keeps it alive meanwhile.
    if (MenuItem* old = getSelectedItem()) removeChild(old, false);
    m_index = index;
    MenuItem* item = m_items[index];
    // The size must be set before the position, which centres the sub-item in it: a 60 x 30
    // sub-item sits at (30, 15).
    setContentSize(item->getContentSize());
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(Vec2(m_contentSize.width / 2, m_contentSize.height / 2));
    addChild(item);
}

void MenuItemToggle::activate() {
    // Checked here as well as in the base, or a disabled toggle would still move on.
    if (!m_enabled) return;
    // Wraps round: with 3 sub-items index 2 goes to 0, and the unset index ~0u also overflows to
    // 0. The call-back runs afterwards and so reads the new index. The sub-item's own call-back is
    // not run.
    if (!m_items.empty()) setSelectedIndex((m_index + 1) % unsigned(m_items.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so each has the right state when its turn comes.
    for (MenuItem* item : m_items) item->setEnabled(enabled);
}

}  // namespace tvo
