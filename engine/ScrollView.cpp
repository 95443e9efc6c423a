#include "engine/ScrollView.h"

#include <algorithm>

#include "engine/ActionsInterval.h"
#include "engine/Director.h"

namespace tvo {

namespace {
constexpr int kBounceActionTag = 0x5C011;
}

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
    setContainer(container ? container : Node::create());
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    if (m_container) Layer::removeChild(m_container, true);
    m_container = container;
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    Layer::addChild(container, 0, container->getTag());
    setContentOffset(Vec2(0, 0));
}

void ScrollView::addChild(Node* child, int z, int tag) {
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
    return Vec2(m_viewSize.width - c.width * m_container->getScaleX(),
                m_viewSize.height - c.height * m_container->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // Content smaller than the view: any offset that keeps it inside the view.
    auto clampAxis = [](float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); };
    return Vec2(clampAxis(offset.x, lo.x, hi.x), clampAxis(offset.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!m_container) return;
    Vec2 target = clampOffset(offset);
    m_container->stopActionByTag(kBounceActionTag);
    if (animated) {
        auto* move = MoveTo::create(kBounceDuration, target);
        move->setTag(kBounceActionTag);
        m_container->runAction(move);
        return;
    }
    m_container->setPosition(target);
    didScroll();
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
    if (m_dragging) Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, true);
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    if (m_trackedId >= 0 || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!pointInView(touch->getLocation())) return false;
    m_trackedId = touch->getID();
    m_touchMoved = false;
    m_dragging = false;
    if (m_container) m_container->stopActionByTag(kBounceActionTag);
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
        if (along < kDragThreshold) return;
        m_dragging = true;
        m_touchMoved = true;
        Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, true);
        delta = total;  // the movement so far counts
    }
    if (m_direction == Direction::Vertical) delta.x = 0;
    if (m_direction == Direction::Horizontal) delta.y = 0;
    Vec2 offset = getContentOffset() + delta;
    if (m_bounceable) {
        // Past the ends the content follows at half speed and springs back on release.
        Vec2 clamped = clampOffset(offset);
        offset = clamped + (offset - clamped) * 0.5f;
        m_container->setPosition(offset);
        didScroll();
    } else {
        setContentOffset(offset);
    }
}

void ScrollView::endDrag() {
    m_trackedId = -1;
    if (m_dragging) Director::getInstance()->getTouchDispatcher()->setSwallowsTouches(this, false);
    m_dragging = false;
    Vec2 offset = getContentOffset();
    Vec2 clamped = clampOffset(offset);
    if (clamped != offset) setContentOffset(clamped, true);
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
    if (m_trackedId >= 0) endDrag();
    Layer::onExit();
}

void ScrollView::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!m_visible) return;
    AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    uint8_t displayed = uint8_t(unsigned(parentOpacity) * m_opacity / 255);
    list.pushClip(world.apply(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    visitChildrenAndSelf(list, world, displayed);
    list.popClip();
}

}  // namespace tvo
