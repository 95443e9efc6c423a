/*
 * Shows a window onto a container node and moves that container by touch, by call or by a timed
 * glide. The scroll offset is the container's position, so nothing else stores it;
 * setContentOffset() clamps it, while dragBy() lets it run past the ends and relax() glides it
 * back. A touch is tracked from ccTouchBegan() and turns into a drag once it has moved far enough,
 * and endDrag() closes both states. Content size means the container's size, whereas the view size
 * sets the limits, the clip and the touch area.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <utility>

#include "engine/Director.h"

namespace tvo {

namespace {
constexpr const char* kGlideKey = "ScrollView.glide";

// One axis of a drag, from where the finger would have taken the content: inside [lo, hi] the
// content follows the finger; past an end it follows at half speed and stops `overshoot` beyond.
// Depending only on the finger's total travel, a drag out and back returns to where it began.
float followAxis(float raw, float lo, float hi, float overshoot) {
    if (lo > hi) std::swap(lo, hi);  // content smaller than the view
    // With hi 0 and overshoot 50, a raw value of 60 gives 30, and 300 would give 150 but stops at
    // 50.
    if (raw > hi) return hi + std::min((raw - hi) * 0.5f, overshoot);
    if (raw < lo) return lo - std::min((lo - raw) * 0.5f, overshoot);
    return raw;
}
}  // namespace

ScrollView::ScrollView() {
    m_anchor = Vec2(0, 0);
    m_ignoreAnchor = true;
}

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createAutoreleased<ScrollView>(viewSize, container);
}

bool ScrollView::init() { return init(Size(200, 200), nullptr); }

bool ScrollView::init(const Size& viewSize, Node* container) {
    m_viewSize = viewSize;
    setTouchMode(Touch::DispatchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    // This comes after the view size is stored, because setContainer() clamps the offset against
    // it.
    setContainer(container ? container : Node::create());
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    if (m_container) Layer::removeChild(m_container, true);
    m_container = container;
    container->ignoreAnchorPointForPosition(false);
    // With the anchor at the lower left corner the container's position is that corner's place in
    // the view, which the offset limits rely on.
    container->setAnchorPoint(Vec2(0, 0));
    Layer::addChild(container, 0, container->getTag());
    setContentOffset(Vec2(0, 0));
}

void ScrollView::addChild(Node* child, int z, int tag) {
    // The container itself, and children added before there is one, go on the layer; others are
    // passed to the container so that they scroll with it.
    if (child == m_container || !m_container) {
        Layer::addChild(child, z, tag);
        return;
    }
    m_container->addChild(child, z, tag);
}

void ScrollView::setContentSize(const Size& size) {
    if (!m_container) {
        Node::setContentSize(size);
        return;
    }
    m_container->setContentSize(size);
    // Setting the current offset again clamps it to the limits that follow from the new size; it
    // also ends a running glide.
    setContentOffset(getContentOffset());
}

const Size& ScrollView::getContentSize() const {
    return m_container ? m_container->getContentSize() : Node::getContentSize();
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    setContentOffset(getContentOffset());
}

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2();
    const Size& c = m_container->getContentSize();
    // A view 200 high over content 500 high gives -300 as the lowest offset, which shows the
    // content's top, and 0 shows its bottom. Content 120 high gives 80, above the maximum of 0, so
    // callers must accept swapped ends.
    const float lowestY = m_hasVerticalRange ? m_rangeLowest : m_viewSize.height - c.height * m_container->getScaleY();
    return Vec2(m_viewSize.width - c.width * m_container->getScaleX(), lowestY);
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, m_hasVerticalRange ? m_rangeHighest : 0); }

void ScrollView::setVerticalRange(float lowest, float highest) {
    // The content isn't moved here; the new range takes effect the next time an offset is clamped
    // or dragged.
    m_hasVerticalRange = true;
    m_rangeLowest = std::min(lowest, highest);
    m_rangeHighest = std::max(lowest, highest);
}

void ScrollView::clearVerticalRange() { m_hasVerticalRange = false; }

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // Content smaller than the view: any offset that keeps it inside the view.
    auto clampAxis = [](float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); };
    return Vec2(clampAxis(offset.x, lo.x, hi.x), clampAxis(offset.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!m_container) return;
    Vec2 target = clampOffset(offset);
    // A glide left running would overwrite the new position at its next step.
    stopGlide();
    m_fingerOffsetValid = false;
    if (animated) {
        glideTo(target, true);
        return;
    }
    m_container->setPosition(target);
    didScroll();
}

void ScrollView::dragBy(const Vec2& delta) {
    if (!m_container) return;
    stopGlide();
    Vec2 offset = getContentOffset();
    // A new drag, or the content was moved by someone else since: start from where it is.
    if (!m_fingerOffsetValid || offset != m_draggedOffset) {
        m_fingerOffset = offset;
        m_fingerOffsetValid = true;
    }
    // This sum is kept unlimited and apart from the shown offset. With an upper end of 0, dragging
    // 40 past it shows 20, and dragging 40 back shows 0 again; adding to the shown 20 would end at
    // -20.
    m_fingerOffset = m_fingerOffset + delta;
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    const float fraction = m_bounceable ? kOvershootFraction : 0.0f;
    if (scrollsX()) offset.x = followAxis(m_fingerOffset.x, lo.x, hi.x, m_viewSize.width * fraction);
    if (scrollsY()) offset.y = followAxis(m_fingerOffset.y, lo.y, hi.y, m_viewSize.height * fraction);
    m_container->setPosition(offset);
    // Remembered so that the next call can tell whether the container was moved by something other
    // than the drag.
    m_draggedOffset = offset;
    didScroll();
}

void ScrollView::relax() {
    m_fingerOffsetValid = false;
    if (!m_container) return;
    const Vec2 offset = getContentOffset();
    const Vec2 clamped = clampOffset(offset);
    Vec2 target = offset;
    // An axis the view doesn't scroll keeps its position, even outside the limits.
    if (scrollsX()) target.x = clamped.x;
    if (scrollsY()) target.y = clamped.y;
    if (target != offset) glideTo(target, false);
}

void ScrollView::glideTo(const Vec2& target, bool bothAxes) {
    // The glide is linear from the present offset to the target. Its state lives in members, so
    // starting another one replaces the first under the same key.
    m_gliding = true;
    m_glideBothAxes = bothAxes;
    m_glideElapsed = 0;
    m_glideFrom = getContentOffset();
    m_glideTo = target;
    schedule(
        [this](float dt) {
            if (!m_container) return stopGlide();
            m_glideElapsed += dt;
            const float t = std::min(1.0f, m_glideElapsed / kBounceDuration);
            // The last step takes the target itself, so rounding can't leave the content slightly
            // off.
            const Vec2 at = t >= 1 ? m_glideTo : m_glideFrom + (m_glideTo - m_glideFrom) * t;
            // Only the glided axes are written: an action may move the container along the other.
            Vec2 position = m_container->getPosition();
            if (m_glideBothAxes || scrollsX()) position.x = at.x;
            if (m_glideBothAxes || scrollsY()) position.y = at.y;
            m_container->setPosition(position);
            didScroll();
            if (t >= 1) stopGlide();
        },
        kGlideKey);
}

void ScrollView::stopGlide() {
    if (!m_gliding) return;
    m_gliding = false;
    unschedule(kGlideKey);
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2(); }

void ScrollView::didScroll() {
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

bool ScrollView::pointInView(const Vec2& point) const {
    Rect view = nodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
    return view.containsPoint(point);
}

void ScrollView::registerWithTouchDispatcher() {
    Layer::registerWithTouchDispatcher();
    // Registering during a drag asks again for the swallowing that ccTouchMoved() turned on.
    if (m_dragging) Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, true);
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    // One finger is followed at a time; an ID of 0 or more in m_trackedId means it is taken.
    if (m_trackedId >= 0 || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!pointInView(touch->getLocation())) return false;
    m_trackedId = touch->getID();
    m_touchMoved = false;
    m_dragging = false;
    m_fingerOffsetValid = false;
    // Touching gliding content stops it where it is; if no drag follows, endDrag() still brings it
    // back within the limits.
    stopGlide();
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != m_trackedId || !m_container) return;
    // Finger movement in this node's space.
    AffineTransform toLocal = worldToNodeTransform();
    Vec2 now = toLocal.apply(touch->getLocation());
    Vec2 before = toLocal.apply(touch->getPreviousLocation());
    Vec2 delta = now - before;
    if (!m_dragging) {
        Vec2 total = now - toLocal.apply(touch->getStartLocation());
        float along = m_direction == Direction::Vertical     ? std::abs(total.y)
                      : m_direction == Direction::Horizontal ? std::abs(total.x)
                                                             : total.length();
        // Movement across the scroll direction doesn't count, so a sideways swipe doesn't start a
        // drag in a vertical view. Were the threshold 10, steps of 4, 4 and 4 would do nothing
        // twice and then move the content by 12.
        if (along < kDragThreshold) return;
        m_dragging = true;
        m_touchMoved = true;
        Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, true);
        delta = total;  // the movement so far counts
    }
    dragBy(delta);
}

void ScrollView::endDrag() {
    m_trackedId = -1;
    // Swallowing was turned on when the drag began, so a plain tap has nothing to undo.
    if (m_dragging) Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, false);
    m_dragging = false;
    relax();
}

void ScrollView::ccTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != m_trackedId) return;
    endDrag();
}

void ScrollView::ccTouchCancelled(Touch* touch, Event*) {
    if (touch->getID() != m_trackedId) return;
    endDrag();
}

void ScrollView::onExit() {
    // Without this, a view taken away under the finger would keep its tracked ID and refuse later
    // touches.
    if (m_trackedId >= 0) endDrag();
    Layer::onExit();
}

void ScrollView::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!m_visible) return;
    AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    // The product is formed in unsigned and scaled back to 0..255: 128 under 128 gives 64.
    uint8_t displayed = uint8_t(unsigned(parentOpacity) * m_opacity / 255);
    // The clip is the view rectangle in world space and must be popped after the children are
    // drawn, or it would also cut what is drawn next.
    list.pushClip(world.apply(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    visitChildrenAndSelf(list, world, displayed);
    list.popClip();
}

}  // namespace tvo
