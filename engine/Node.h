// The scene-graph node: a transform, a look (visibility, opacity, colour) and ordered children.
//
// Children are kept in drawing order: ascending z, and among equal z in the order they were
// added (stable). Children with z < 0 are drawn before the node itself, the rest after.
// A parent retains its children. Removing a child hands the parent's reference to the
// autorelease pool instead of releasing it at once, so a node removed from inside a touch
// handler, an action or a timer stays valid until the end of the frame.
//
// Drawing walks the live child list, so the list must not change under the walk: while a node's
// children are being visited, addChild, removeChild, removeAllChildren and reorderChild on that
// node (removeFromParent and setZOrder of one of its children too) log a "NODE: " line and leave
// the list as it was. Change the tree in update, an action, a timer or a touch handler instead.
//
// Transforms: position is where the anchor point sits in the parent; rotation is in degrees
// clockwise; scale and rotation turn around the anchor point. Flip mirrors only the node's own
// content (the texture of a sprite), never its children or its bounding box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

namespace tvo {

class Action;

class Node : public Ref {
public:
    Node();
    ~Node() override;
    [[nodiscard]] static Node* create();
    [[nodiscard]] virtual bool init();

    // ---- children ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    virtual void reorderChild(Node* child, int z);

    // ---- properties ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const;
    // Layers and scenes: the position is the bottom-left corner whatever the anchor; the anchor
    // is still the centre of rotation and scale.
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
    }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise.
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    virtual void setFlipX(bool flip) { m_flipX = flip; }
    bool isFlipX() const { return m_flipX; }
    virtual void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipY() const { return m_flipY; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    // This node's opacity multiplied by its ancestors'.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& getName() const { return m_name; }
    // Moves the node among its siblings when it has a parent.
    void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }

    // ---- transforms ----
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // The content rectangle through nodeToParentTransform: in the parent's space.
    Rect boundingBox() const;
    Rect worldBoundingBox() const;

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // ---- scheduling (entries of a node outside a running scene wait until it enters) ----
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    // Stops this node's and all descendants' actions and schedules.
    virtual void cleanup();
    // Pauses / resumes this node's own actions and schedules.
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- life cycle (overrides must call the base) ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    bool isRunning() const { return m_running; }

    // ---- drawing ----
    virtual void visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    virtual void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity);

protected:
    // Emits a flat-coloured quad over `localRect` (used by colour layers, edit boxes).
    void drawSolid(DrawList& list, const AffineTransform& nodeToWorld, const Rect& localRect, const Color3B& color,
                   uint8_t opacity) const;
    // Visits children with z < 0, draws this node, visits the rest; callers add clipping.
    void visitChildrenAndSelf(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayed);

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_flipX = false, m_flipY = false;
    bool m_visible = true;
    bool m_ignoreAnchor = false;
    uint8_t m_opacity = 255;
    Color3B m_color;

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    // True (after logging what was refused) while this node's children are being visited.
    bool refusedDuringVisit(const char* change) const;

    std::vector<Node*> m_children;  // retained, in drawing order
    Node* m_parent = nullptr;
    int m_zOrder = 0;
    int m_tag = -1;
    std::string m_name;
    void* m_userData = nullptr;
    bool m_running = false;
    int m_visiting = 0;  // > 0 while visitChildrenAndSelf walks m_children
};

}  // namespace tvo
