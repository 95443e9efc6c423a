// Actions and the scheduler: eases, sequences with call-backs, repeats, pausing, timer counts.
#include <functional>
#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "scenegraph_fixture.h"

namespace tvo::test {
namespace {

using Actions = SceneGraphTest;

// Drives node actions and timers one frame at a time and compares the results with values worked
// out by hand. A typical test puts a node under the running scene, starts actions or schedules a
// callback on it, advances the director with step(), then reads the node or the counters its
// lambdas changed. At the default frame length 30 frames are half a second, which is how the
// expected numbers are derived. The lambdas capture test locals by reference, so they must not run
// after the test body has returned.
struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float t;
    float expected;
};

// Each case starts an eased one-second move from x 0 to 100, so the frame length equals the
// progress fed to the ease and x / 100 is the eased value.
TEST_F(Actions, EasesAtKnownPoints) {
    // With rate 2 the expected curves are t squared for ease-in, 0.5 giving 0.25, and the square
    // root for ease-out, 0.25 giving 0.5. Ease-in-out squares within each half: 0.25 gives 0.5 *
    // 0.5 * 0.5 = 0.125.
    auto in2 = [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2); };
    auto out2 = [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2); };
    auto inOut2 = [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2); };
    auto bounce = [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); };
    const EaseCase cases[] = {
        {"in start", in2, 0, 0},
        {"in mid", in2, 0.5f, 0.25f},
        {"in end", in2, 1, 1},
        {"out mid", out2, 0.25f, 0.5f},
        {"out end", out2, 1, 1},
        {"inout quarter", inOut2, 0.25f, 0.125f},
        {"inout half", inOut2, 0.5f, 0.5f},
        {"inout 3/4", inOut2, 0.75f, 0.875f},
        {"bounce start", bounce, 0, 0},
        {"bounce mid", bounce, 0.5f, 0.765625f},
        {"bounce 0.2", bounce, 0.2f, 0.3025f},
        {"bounce end", bounce, 1, 1},
    };
    Scene* scene = runScene();
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(c.wrap(MoveTo::create(1, Vec2(100, 0))));
        // At t = 0 no frame runs, so the check reads the untouched start position. One single
        // frame avoids the rounding that many small ones would add up.
        if (c.t > 0) step(1, c.t);  // one frame of exactly t seconds
        EXPECT_NEAR(node->getPositionX(), 100 * c.expected, 1e-3);
        node->removeFromParent();
    }
}

TEST_F(Actions, SequenceRunsCallbacksOnceAndEndsExactly) {
    Scene* scene = runScene();
    std::vector<std::string> calls;
    Node* node = Node::create();
    scene->addChild(node);
    // The instants end at 0.5 s, 1.0 s and 1.25 s, that is after 30, 60 and 75 default frames. The
    // list ends with nullptr because this form of create takes a variable number of arguments.
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] {
                                         // Recording x inside the callback proves the order: the
                                         // move must already have written its end value of 10 when
                                         // the callback runs.
                                         calls.push_back("moved x=" + std::to_string(int(node->getPositionX())));
                                     }),
                                     DelayTime::create(0.5f), CallFuncN::create([&](Node* n) {
                                         calls.push_back(n == node ? "delayed" : "wrong node");
                                     }),
                                     MoveTo::create(0.25f, Vec2(3, 4)), nullptr));
    step(29);  // just short of the first move's end
    EXPECT_TRUE(calls.empty());
    EXPECT_LT(node->getPositionX(), 10);
    step(1);  // 0.5 s: the move ends exactly, then the first call-back runs
    EXPECT_EQ(calls, (std::vector<std::string>{"moved x=10"}));
    step(30);  // 1.0 s
    EXPECT_EQ(calls, (std::vector<std::string>{"moved x=10", "delayed"}));
    step(15);  // 1.25 s: the last move ends on its target
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Further frames must not run a finished sequence again, so the number of calls stays at 2.
    step(10);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Actions, OneLongFrameFinishesEverythingInOrder) {
    Scene* scene = runScene();
    std::vector<int> calls;
    Node* node = Node::create();
    scene->addChild(node);
    // The actions need 2 s for the spawn, which lasts as long as its longer member, plus 3 * 0.1 s
    // for the repeat. The single 10 s frame covers all of it, so each step must pass its unused
    // time on to the next.
    node->runAction(Sequence::create(
        {CallFunc::create([&] { calls.push_back(1); }),
         Spawn::create(MoveTo::create(1, Vec2(50, 0)), ScaleTo::create(2, 3), nullptr),
         CallFunc::create([&] { calls.push_back(2); }),
         Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { calls.push_back(3); })), 3)}));
    step(1, 10);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(node->getPosition(), Vec2(50, 0));
    EXPECT_FLOAT_EQ(node->getScale(), 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatForeverCarriesTimeIntoTheNextRound) {
    Scene* scene = runScene();
    int ticks = 0;
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; }), nullptr)));
    // Two frames of 0.05 s fill one 0.1 s round, so 20 frames give 10 ticks.
    step(20, 0.05f);  // 1 s
    EXPECT_EQ(ticks, 10);
    // 0.25 s holds two whole rounds and leaves 0.05 s running, so the count goes from 10 to 12 and
    // the action stays registered.
    step(1, 0.25f);  // a long frame: two more rounds and half of the next
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    step(10, 0.1f);
    EXPECT_EQ(ticks, 12);
}

TEST_F(Actions, ShapeActionsReachTheirTargets) {
    Scene* scene = runScene();
    Node* node = Node::create();
    RefPtr<Node> keep(node);  // outlives its removal below
    scene->addChild(node);
    node->setRotation(350);
    node->setOpacity(200);
    node->runAction(
        Spawn::create(RotateTo::create(0.5f, 10), FadeOut::create(0.5f), ScaleBy::create(0.5f, 2, 3), nullptr));
    // The turn from 350 to 10 covers 20 degrees, so half of it gives 360. The fade starts from the
    // current opacity of 200, not from 255, and has reached 100.
    step(15);
    EXPECT_NEAR(node->getRotation(), 360, 0.01);  // half way, turning the short way through 360
    EXPECT_EQ(node->getOpacity(), 100);
    step(15);
    // The end angle is kept as 370 and not wrapped back to 10.
    EXPECT_NEAR(node->getRotation(), 370, 0.01);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);

    // Each blink takes 0.5 s. The samples at 0.2 and 0.6 s fall in the hidden halves, those at 0.4
    // and 0.8 s in the visible ones, and the one at 1.0 s comes when RemoveSelf has run.
    node->runAction(Sequence::create(Blink::create(1, 2), RemoveSelf::create(), nullptr));
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i) {
        step(1, 0.2f);
        // Once the node has lost its parent, true is recorded in place of its visible flag.
        seen.push_back(node->getParent() ? node->isVisible() : true);
    }
    // Two blinks: hidden in the first half of each, visible in the second; restored at the end.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, true}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);  // removed by the last step
}

TEST_F(Actions, ActionsAndSchedulesStopWhilePausedAndContinueAfter) {
    Scene* scene = runScene();
    struct Ticker : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    // Node::create() would make a plain Node, so the subclass is allocated by hand and handed to
    // the autorelease pool. The scene then holds its own reference.
    auto* node = new Ticker();
    node->autorelease();
    scene->addChild(node);
    int timer = 0;
    node->scheduleUpdate();
    node->schedule([&](float) { ++timer; }, "t", 0.25f);
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->updates, 30);
    // In 0.5 s the 0.25 s timer fires at 0.25 and 0.5 s. The 120 paused frames must add nothing,
    // and the next 30 frames bring the count to 4.
    EXPECT_EQ(timer, 2);

    Director::getInstance()->pause();
    step(120);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node->updates, 30);
    EXPECT_EQ(timer, 2);
    EXPECT_EQ(Director::getInstance()->getFrameCount(), 150u);  // frames still run

    Director::getInstance()->resume();
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
    EXPECT_EQ(node->updates, 60);
    EXPECT_EQ(timer, 4);
}

TEST_F(Actions, NodeOutsideARunningSceneWaitsUntilItEnters) {
    Scene* scene = runScene();
    Node* node = Node::create();
    RefPtr<Node> keep(node);  // not in the tree yet: the pool would free it after the first frame
    int fired = 0;
    // With no interval given, the callback runs once per frame, which is why 30 frames in the
    // scene later give 30 calls.
    node->schedule([&](float) { ++fired; }, "k");
    node->runAction(MoveTo::create(0.5f, Vec2(10, 0)));
    step(60);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(node->getPositionX(), 0);
    // Entering the running scene starts both the timer and the move from zero; the 60 frames spent
    // outside do not count towards either.
    scene->addChild(node);
    step(30);
    EXPECT_EQ(fired, 30);
    EXPECT_EQ(node->getPositionX(), 10);
}

// One timer set-up and the number of calls it must give. A finite repeat counts the firings after
// the first, so repeat 2 means 3 calls. With a delay the first call comes when the delay ends and
// the interval counts from there: delay 1 and interval 0.5 fire at 1.0, 1.5 and 2.0 s.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int frames;
    float dt;
    int expected;
};

// The last two cases use one frame of a whole second: at 0.1 s it must make up 10 calls, while at
// 0.001 s about 1000 would be due and kMaxCatchUp limits them.
TEST_F(Actions, TimerFiringCounts) {
    const TimerCase cases[] = {
        {"every frame", 0, REPEAT_FOREVER, 0, 10, 1.0f / 60, 10},
        {"every frame, 3 times", 0, 2, 0, 10, 1.0f / 60, 3},
        {"half second", 0.5f, REPEAT_FOREVER, 0, 60, 1.0f / 60, 2},
        {"half second, repeat 2", 0.5f, 2, 0, 300, 1.0f / 60, 3},
        {"once after a delay, not yet", 0, 0, 1, 59, 1.0f / 60, 0},
        {"once after a delay", 0, 0, 1, 120, 1.0f / 60, 1},
        {"delay then interval", 0.5f, REPEAT_FOREVER, 1, 120, 1.0f / 60, 3},
        {"long frame catches up", 0.1f, REPEAT_FOREVER, 0, 1, 1.0f, 10},
        {"catch-up is bounded", 0.001f, REPEAT_FOREVER, 0, 1, 1.0f, int(Scheduler::kMaxCatchUp)},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset drops the previous case's scene and timer, whose callback refers to a count
        // that no longer exists.
        Director::getInstance()->reset();
        Scene* scene = runScene();
        Node* node = Node::create();
        scene->addChild(node);
        int count = 0;
        node->schedule([&](float) { ++count; }, "timer", c.interval, c.repeat, c.delay);
        step(c.frames, c.dt);
        EXPECT_EQ(count, c.expected);
    }
}

TEST_F(Actions, UnscheduleAndCleanup) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int a = 0, b = 0, self = 0;
    parent->schedule([&](float) { ++a; }, "a");
    child->schedule([&](float) { ++b; }, "b");
    // A timer that unschedules itself and removes its own node while it runs.
    Node* doomed = Node::create();
    scene->addChild(doomed);
    doomed->schedule(
        [&](float) {
            ++self;
            // The callback removes its own timer and then its node while the scheduler is still
            // calling it, so the scheduler must cope with its entry vanishing during the call.
            doomed->unschedule("self");
            doomed->removeFromParent();
        },
        "self");
    child->runAction(MoveBy::create(5, Vec2(10, 0)));
    step(2);
    EXPECT_EQ(self, 1);
    EXPECT_TRUE(parent->isScheduled("a"));
    parent->unschedule("a");
    EXPECT_FALSE(parent->isScheduled("a"));
    step(1);
    // Timer a ran in the first two frames only, while b also ran in the third.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    // The child stays attached to its parent; cleanup() works down the tree and leaves the nodes
    // in place.
    parent->cleanup();  // the child's timer and action go too
    step(5);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    auto* director = Director::getInstance();
    director->reset();
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(director->getActionManager()->totalActionCount(), 0u);
}

TEST_F(Actions, ActionTagsAndStopping) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    Action* move = MoveBy::create(1, Vec2(100, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(RotateBy::create(1, 90));
    // The lookup must return the very same object, not merely one with an equal tag.
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    step(30);
    node->stopActionByTag(7);
    step(30);
    // The move was stopped half way and keeps its 50 of 100, while the untagged rotation runs on
    // to its full 90 degrees.
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getRotation(), 90, 1e-3);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

// Nodes held outside any scene (a list kept for later, a node taken off its parent without clean-up)
// still have actions when the director is reset; dropping them all must not read an element it has
// just freed.
TEST_F(Actions, ResetDropsTheActionsOfNodesHeldOutsideTheScene) {
    runScene();
    std::vector<Node*> kept;
    for (int i = 0; i < 3; ++i) {
        Node* node = Node::create();
        // No parent holds these nodes, so this reference keeps them alive when the pool is
        // drained; the release() at the end balances it.
        node->retain();
        // Two actions on each of three nodes make the reset remove several entries per node and
        // several nodes in one pass.
        node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        node->runAction(MoveBy::create(5, Vec2(10, 0)));
        kept.push_back(node);
    }
    step(2);
    ASSERT_EQ(kept[0]->numberOfRunningActions(), 2u);
    Director::getInstance()->reset();
    for (Node* node : kept) {
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        // The release comes after the last read because it may destroy the node.
        node->release();
    }
}

}  // namespace
}  // namespace tvo::test
