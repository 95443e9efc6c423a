/*
 * Keeps a tree of nodes, computes their transforms and walks the tree to fill a DrawList. Actions
 * and timers are held by the Director's managers with the node as target; they are added paused
 * while the node is not running, resumed by onEnter and paused again by onExit. Adding a child to
 * a running node enters it at once, and removing a running child makes it exit first. The child
 * list must stay sorted by z, because both insertion and drawing depend on that order.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace tvo {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Node::Node() = default;

Node::~Node() {
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    // A child may outlive this node through another reference, so its plain parent pointer is
    // cleared before the release.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
}

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

// ---- children ----

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : -1); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->m_tag : -1); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (refusedDuringVisit("addChild")) return;
    if (child->m_parent) {
        // Adding a node that already has a parent would leave it in two child lists.
        log("NODE: addChild of a node that already has a parent; ignored");
        return;
    }
    child->retain();
    child->m_tag = tag;
    child->m_parent = this;
    insertChild(child, z);
    // The child is already linked and in its place in the list when its onEnter runs. Under a
    // parent that is not running it waits for the parent's own onEnter.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->m_zOrder = z;
    // upper_bound finds the place after all equal z values: adding z 0 to {0, 0, 5} inserts at
    // index 2. The search is valid only on a sorted list, so z changes of attached nodes go
    // through reorderChild.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), z,
                                [](int zz, const Node* n) { return zz < n->m_zOrder; });
    m_children.insert(pos, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    if (refusedDuringVisit("removeChild")) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Exit and cleanup run while the child is still attached, so its overrides can still reach the
    // parent.
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have changed the list; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // If onExit or cleanup already removed the child, that nested call gave up the parent's
    // reference; going on would give it up twice.
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_parent = nullptr;
    // The parent's reference goes to the pool: the node stays valid until the frame ends.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_children.empty() || refusedDuringVisit("removeAllChildren")) return;
    // A copy is walked because removeChild changes the list. Each child goes through the virtual
    // removeChild, so subclasses can drop their own pointers to it.
    std::vector<Node*> children = m_children;
    for (Node* child : children) removeChild(child, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only; among duplicates the first in drawing order wins.
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    if (refusedDuringVisit("reorderChild")) return;
    // The child stays retained and neither exits nor enters. Even with an unchanged z it moves
    // behind its equals: reordering A in {A, B} gives {B, A}.
    m_children.erase(it);
    insertChild(child, z);
}

bool Node::refusedDuringVisit(const char* change) const {
    // The counter belongs to this node alone, so changing the children of a node that is not being
    // visited is still allowed.
    if (m_visiting == 0) return false;
    log("NODE: %s while the node's children are being drawn; ignored (change the tree in update, an action "
        "or a touch handler)",
        change);
    return true;
}

void Node::setZOrder(int z) {
    // Without a parent the value is just stored, and addChild(child) uses it later as the default
    // z.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_zOrder = z;
}

// ---- properties ----

void Node::setPosition(const Vec2& position) { m_position = position; }

void Node::setAnchorPoint(const Vec2& anchor) { m_anchor = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height);
}

void Node::setContentSize(const Size& size) { m_contentSize = size; }

uint8_t Node::getDisplayedOpacity() const {
    unsigned op = m_opacity;
    // Each step rounds down: 128 under a parent of 128 gives 16384 / 255 = 64.
    for (const Node* p = m_parent; p; p = p->m_parent) op = op * p->m_opacity / 255;
    return uint8_t(op);
}

// ---- transforms ----

AffineTransform Node::nodeToParentTransform() const {
    float rad = m_rotation * kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    if (m_rotation == 0) cs = 1, sn = 0;
    AffineTransform t;
    // Clockwise rotation in a y-up space, after scaling.
    t.a = cs * m_scaleX;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so the point (1, 0) turns
    // to (0, -1), which is clockwise with y up.
    t.b = -sn * m_scaleX;
    t.c = sn * m_scaleY;
    t.d = cs * m_scaleY;
    Vec2 anchor = getAnchorPointInPoints();
    // When the anchor is ignored, adding it here cancels the subtraction below at scale 1 without
    // rotation, so the position is the bottom-left corner while the anchor remains the pivot.
    Vec2 origin = m_ignoreAnchor ? m_position + anchor : m_position;
    // Shifts the result so that the anchor point lands on origin. Position (100, 50), size 40 x
    // 20, anchor (0.5, 0.5) and scale 2 give tx = 100 - 40 = 60 and ty = 50 - 20 = 30.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverse(); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform is applied first and the root's
    // last.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }

// Covers the node's content size only; children that reach outside it are not counted.
Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument adds the action paused when the node is not running; onEnter resumes it.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::numberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// ---- scheduling ----

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this, !m_running); }

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, key, interval, repeat, delay, !m_running);
}

void Node::scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay) {
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllSelectors() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

// Drops the entries rather than pausing them, so a node added again later has nothing to resume.
// The node and its children stay attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->cleanup();
}

void Node::pauseSchedulerAndActions() {
    Director::getInstance()->getScheduler()->pauseTarget(this);
    Director::getInstance()->getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director::getInstance()->getScheduler()->resumeTarget(this);
    Director::getInstance()->getActionManager()->resumeTarget(this);
}

// ---- life cycle ----

void Node::onEnter() {
    // Set before the children enter, so a child added to this node from one of their onEnter calls
    // enters at once.
    m_running = true;
    resumeSchedulerAndActions();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    // The copy holds references, since an onEnter may remove siblings. Those are skipped by the
    // parent check, and one removed and added back has already entered, which the running check
    // catches.
    for (auto& child : children)
        if (child->m_parent == this && !child->m_running) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children)
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // Paused entries survive the exit, so a node removed without cleanup continues them when it
    // enters again.
    pauseSchedulerAndActions();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& child : children)
        if (child->m_parent == this && child->m_running) child->onExit();
    // Cleared last: while the children exit, this node still counts as running.
    m_running = false;
}

// ---- drawing ----

void Node::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    // A hidden node hides its whole subtree, because the walk stops here.
    if (!m_visible) return;
    AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    uint8_t displayed = uint8_t(unsigned(parentOpacity) * m_opacity / 255);
    visitChildrenAndSelf(list, world, displayed);
}

void Node::visitChildrenAndSelf(DrawList& list, const AffineTransform& world, uint8_t displayed) {
    // Children are visited from the list itself; the counter makes changes to it refuse (see the header).
    ++m_visiting;
    size_t i = 0;
    // The sorted list puts all negative z values first, and both loops share i. With z values {-1,
    // 0, 2} the order is the first child, this node, then the other two.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit(list, world, displayed);
    draw(list, world, displayed);
    for (; i < m_children.size(); ++i) m_children[i]->visit(list, world, displayed);
    --m_visiting;
}

// A plain node draws nothing itself and only groups its children.
void Node::draw(DrawList&, const AffineTransform&, uint8_t) {}

void Node::drawSolid(DrawList& list, const AffineTransform& world, const Rect& r, const Color3B& color,
                     uint8_t opacity) const {
    DrawQuad q;
    q.kind = DrawQuad::Kind::Solid;
    q.setCorners(world, r);
    // Takes the colour and opacity from the arguments, not from the node, so callers pass the
    // displayed opacity they were given.
    q.color = Color4B{color.r, color.g, color.b, opacity};
    q.node = this;
    list.add(q);
}

}  // namespace tvo
