/*
 * Keeps one element per target, holding that target's retained actions, and steps them once per
 * update(). Elements sit both in an ordered list, which update() walks, and in a map for lookup by
 * target; the two must change together, which addAction() and dropElement() see to. Any action may
 * add, remove or pause others while it is being stepped, so update() works on copies and checks
 * them against the live state before each step. Removal by itself does not call an action's
 * stop(): update() does that for actions that finish.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace tvo {

ActionManager::~ActionManager() { removeAllActions(); }

std::shared_ptr<ActionManager::Element> ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// The paused argument counts only when the target has no element yet; otherwise the action follows
// the state the element already has. Null arguments are ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto element = find(target);
    if (!element) {
        element = std::make_shared<Element>();
        element->target = target;
        element->paused = paused;
        m_elements.push_back(element);
        m_byTarget[target] = element;
    }
    // An action is listed once per target, which keeps one retain matched to one release.
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) return;
    action->retain();
    element->actions.push_back(action);
    if (m_frameOpen) m_startedThisFrame.insert(action);
    action->startWithTarget(target);
}

void ActionManager::dropElement(const std::shared_ptr<Element>& entry) {
    // `entry` may be the list's own pointer (removeAllActions hands in the last one), which the
    // erase below destroys: hold the element until its actions are released.
    const std::shared_ptr<Element> element = entry;
    // Tells an update() still holding this element in its snapshot to leave it alone.
    element->removed = true;
    m_byTarget.erase(element->target);
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), element), m_elements.end());
    // The list is emptied before the first release, so code run by an action's destruction finds
    // no half-released entries here.
    std::vector<Action*> actions;
    actions.swap(element->actions);
    for (Action* a : actions) a->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The lookup goes by original target, so that pointer must still be set when update() calls
    // this after stop().
    auto element = find(action->getOriginalTarget());
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it == element->actions.end()) return;
    element->actions.erase(it);
    // An element without actions is dropped at once, so no unretained target pointer lingers after
    // its last action.
    if (element->actions.empty()) dropElement(element);
    action->release();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    auto element = find(target);
    if (!element) return;
    for (Action* a : element->actions) {
        if (a->getTag() == tag) {
            // Removes the first match only. The return must follow directly, as the removal
            // changes the vector being looped over.
            removeAction(a);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    if (auto element = find(target)) dropElement(element);
}

void ActionManager::removeAllActions() {
    while (!m_elements.empty()) {
        // A copy: dropElement removes the list's own pointer, which may be the last one.
        const std::shared_ptr<Element> last = m_elements.back();
        dropElement(last);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto element = find(target);
    if (!element) return nullptr;
    for (Action* a : element->actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto element = find(target);
    return element ? element->actions.size() : 0;
}

size_t ActionManager::totalActionCount() const {
    size_t n = 0;
    for (auto& e : m_elements) n += e->actions.size();
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (auto element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    auto element = find(target);
    // Leaves a running target alone; marking its actions below would cost them this frame's step.
    if (!element || !element->paused) return;
    element->paused = false;
    // Resumed actions count time from the end of this frame, as new ones do.
    if (m_frameOpen) m_startedThisFrame.insert(element->actions.begin(), element->actions.end());
}

void ActionManager::beginFrame() {
    m_startedThisFrame.clear();
    m_frameOpen = true;
}

void ActionManager::endFrame() {
    m_frameOpen = false;
    m_startedThisFrame.clear();
}

void ActionManager::update(float dt) {
    std::vector<std::shared_ptr<Element>> elements = m_elements;
    for (auto& element : elements) {
        if (element->removed || element->paused) continue;
        // Retains the target while its actions run, since one of them may remove it from its
        // parent.
        RefPtr<Node> holdTarget(element->target);
        std::vector<RefPtr<Action>> actions(element->actions.begin(), element->actions.end());
        for (auto& action : actions) {
            // Skip actions stopped by an earlier one in this frame.
            if (element->removed) break;
            auto& live = element->actions;
            // The live list decides: the snapshot keeps a removed action alive but it must not be
            // stepped.
            if (std::find(live.begin(), live.end(), action.get()) == live.end()) continue;
            if (!m_startedThisFrame.empty() && m_startedThisFrame.count(action.get())) continue;
            action->step(dt);
            if (element->removed) break;
            if (action->isDone()) {
                // The step itself may have removed the action, in which case there is nothing left
                // to stop or release.
                if (std::find(live.begin(), live.end(), action.get()) == live.end()) continue;
                action->stop();
                removeAction(action.get());
            }
        }
    }
}

}  // namespace tvo
