// Runs the actions of every node, advanced only by the dt the director is given.
//
// Actions are retained while they run; targets are not (a node removes its actions when it is
// cleaned up or destroyed). Stepping walks a snapshot, so an action whose call-back stops
// actions, removes its node or replaces the scene never touches freed memory.
//
// As with the scheduler, an action started (or whose target is resumed) while a frame step runs
// is first advanced in the next frame, whoever starts it: its time counts from the end of the
// frame in which it started. The director brackets each step with beginFrame() / endFrame().
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tvo {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    size_t totalActionCount() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    // Marks the frame step the director is running; actions started between the two calls skip
    // this frame's update().
    void beginFrame();
    void endFrame();

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained
        bool paused = false;
        bool removed = false;
    };
    std::shared_ptr<Element> find(const Node* target) const;
    void dropElement(const std::shared_ptr<Element>& element);

    std::vector<std::shared_ptr<Element>> m_elements;
    std::unordered_map<const Node*, std::shared_ptr<Element>> m_byTarget;
    // Actions started during the current frame step (compared by address only).
    std::unordered_set<const Action*> m_startedThisFrame;
    bool m_frameOpen = false;
};

}  // namespace tvo
