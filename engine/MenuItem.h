// Menu items: nodes a Menu hits by their bounding box and activates on release.
//
// MenuItemSprite shows its normal, selected or disabled image (children at the item's origin);
// MenuItemImage builds those images from files; MenuItemToggle shows one of its sub-items and
// moves to the next one each time it is activated, then calls back; MenuItemLabel wraps a label.
// The sender passed to a call-back is the item itself.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace tvo {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    MenuItem();
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithCallback(Callback cb);

    void setCallback(Callback cb) { m_callback = std::move(cb); }
    // Runs the call-back when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const;

protected:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

class MenuItemSprite : public MenuItem {
public:
    [[nodiscard]] static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                                Callback cb = {});
    [[nodiscard]] static MenuItemSprite* create(Node* normal, Node* selected, Callback cb);
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(Node* normal, Node* selected, Node* disabled, Callback cb);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    void replaceImage(Node*& slot, Node* image, int z);
    void updateImagesVisibility();

    Node* m_normal = nullptr;  // children
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    [[nodiscard]] static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                               const std::string& disabledFile = "", Callback cb = {});
    [[nodiscard]] static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                               Callback cb);
    [[nodiscard]] bool init(const std::string& normalFile, const std::string& selectedFile,
                            const std::string& disabledFile, Callback cb);
};

class MenuItemLabel : public MenuItem {
public:
    [[nodiscard]] static MenuItemLabel* create(Node* label, Callback cb = {});
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(Node* label, Callback cb);
    Node* getLabel() const { return m_label; }
    void setLabel(Node* label);
    void setEnabled(bool enabled) override;
    void setDisabledColor(const Color3B& color) { m_disabledColor = color; }

private:
    Node* m_label = nullptr;  // child
    Color3B m_colorBackup;
    Color3B m_disabledColor{126, 126, 126};
};

class MenuItemToggle : public MenuItem {
public:
    [[nodiscard]] static MenuItemToggle* createWithCallback(Callback cb, std::initializer_list<MenuItem*> items);
    [[nodiscard]] static MenuItemToggle* createWithCallback(Callback cb, const std::vector<MenuItem*>& items);
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(Callback cb, const std::vector<MenuItem*>& items);

    unsigned getSelectedIndex() const { return m_index; }
    void setSelectedIndex(unsigned index);
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return m_items; }
    void addSubItem(MenuItem* item);

    // Advances to the next sub-item, then calls back.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<RefPtr<MenuItem>> m_items;
    unsigned m_index = 0;
};

}  // namespace tvo
