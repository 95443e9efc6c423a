// A scrolling window onto a larger container node.
//
// The view is the rectangle (0, 0, viewSize) in the scroll view's space; the container's position
// is the content offset. Offsets are kept between minContainerOffset() (content end) and
// maxContainerOffset() (0, 0). A finger that goes down inside the view and moves more than
// kDragThreshold points drags the content along the scroll direction; while dragging the scroll
// view swallows that finger. When bounceable, a drag may pull past the ends by at most
// kOvershootFraction of the view's length (following the finger at half speed there) and springs
// back on release; otherwise it stops at the ends. Children of the container are clipped to the
// view in the draw list.
//
// A parent that tracks the finger itself (the view's own touches switched off) moves the content
// with dragBy and calls relax when the finger lifts: the same limits and spring-back apply. Both
// change only the scroll axes, so the container may be moved along the other axis by actions.
#pragma once

#include "engine/Layer.h"

namespace tvo {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static constexpr float kDragThreshold = 5;
    static constexpr float kBounceDuration = 0.15f;
    static constexpr float kOvershootFraction = 0.125f;

    ScrollView();
    ~ScrollView() override;
    [[nodiscard]] static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool init(const Size& viewSize, Node* container);

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // The size of the container (the scrolled content).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    Node* getContainer() const { return m_container; }
    void setContainer(Node* container);
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Narrows the vertical offsets to [lowest, highest] instead of the content's ends, for content
    // whose part in view is shorter than the container (lowest may exceed highest: they are sorted).
    // Drags, spring-back and setContentOffset keep to it until clearVerticalRange.
    void setVerticalRange(float lowest, float highest);
    void clearVerticalRange();
    bool hasVerticalRange() const { return m_hasVerticalRange; }
    // Moves the content by delta along the scroll direction, within the ends (and the short
    // overshoot when bounceable), as a dragging finger does.
    void dragBy(const Vec2& delta);
    // Springs the content back inside its ends along the scroll direction (animated).
    void relax();

    // Only the container (and what the game adds) is a child; adding goes into the container.
    using Layer::addChild;
    void addChild(Node* child, int z, int tag) override;

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    void visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

private:
    Vec2 clampOffset(const Vec2& offset) const;
    // Glides the scroll axes (or both axes) of the container to `target` over the bounce time.
    void glideTo(const Vec2& target, bool bothAxes);
    void stopGlide();
    bool scrollsX() const { return m_direction != Direction::Vertical; }
    bool scrollsY() const { return m_direction != Direction::Horizontal; }
    void endDrag();
    void didScroll();
    bool pointInView(const Vec2& designPoint) const;

    Node* m_container = nullptr;  // child
    Size m_viewSize;
    Direction m_direction = Direction::Both;
    bool m_bounceable = true;
    bool m_hasVerticalRange = false;
    float m_rangeLowest = 0, m_rangeHighest = 0;
    bool m_dragging = false;
    bool m_touchMoved = false;
    int m_trackedId = -1;
    // Where the finger would have taken the content without the ends; valid during one drag.
    Vec2 m_fingerOffset;
    Vec2 m_draggedOffset;  // where the last drag step put the content
    bool m_fingerOffsetValid = false;
    bool m_gliding = false;
    bool m_glideBothAxes = false;
    float m_glideElapsed = 0;
    Vec2 m_glideFrom, m_glideTo;
    ScrollViewDelegate* m_delegate = nullptr;
};

}  // namespace tvo
