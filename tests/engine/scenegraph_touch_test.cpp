// Touch delivery, menus and scroll views, driven through the director's touch queue as a host
// would: events queued between frames are delivered at the start of the next frame step.
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/TouchDispatcher.h"
#include "scenegraph_fixture.h"

namespace tvo::test {
namespace {

using Touches = SceneGraphTest;

// Records what it hears as "name:phase:id" lines into a shared log.
class RecordingLayer : public Layer {
public:
    RecordingLayer(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    static RecordingLayer* make(std::string name, std::vector<std::string>* log, Touch::DispatchMode mode,
                                int priority = 0, bool swallows = false) {
        auto* layer = new RecordingLayer(std::move(name), log);
        layer->init();
        layer->autorelease();
        layer->setTouchMode(mode);
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Claims only touches that go down inside this rectangle (design points).
    Rect claimArea{0, 0, 10000, 10000};
    std::function<void()> onBegan;

    bool ccTouchBegan(Touch* t, Event*) override {
        bool claim = claimArea.containsPoint(t->getLocation());
        m_log->push_back(m_name + ":began:" + std::to_string(t->getID()) + (claim ? "" : ":no"));
        if (onBegan) onBegan();
        return claim;
    }
    void ccTouchMoved(Touch* t, Event*) override { m_log->push_back(m_name + ":moved:" + std::to_string(t->getID())); }
    void ccTouchEnded(Touch* t, Event*) override { m_log->push_back(m_name + ":ended:" + std::to_string(t->getID())); }
    void ccTouchesBegan(const std::vector<Touch*>& ts, Event*) override { all("began", ts); }
    void ccTouchesMoved(const std::vector<Touch*>& ts, Event*) override { all("moved", ts); }
    void ccTouchesEnded(const std::vector<Touch*>& ts, Event*) override { all("ended", ts); }
    void ccTouchesCancelled(const std::vector<Touch*>& ts, Event*) override { all("cancelled", ts); }

    std::vector<Touch*> lastTouches;

private:
    void all(const char* phase, const std::vector<Touch*>& ts) {
        std::string line = m_name + ":" + phase + ":";
        for (Touch* t : ts) line += std::to_string(t->getID());
        m_log->push_back(line);
        lastTouches = ts;
    }
    std::string m_name;
    std::vector<std::string>* m_log;
};

using Mode = Touch::DispatchMode;
using Log = std::vector<std::string>;

void tap(int id, Vec2 p) {
    Director::getInstance()->queueTouch(TouchPhase::Began, id, p);
    Director::getInstance()->queueTouch(TouchPhase::Ended, id, p);
    Director::getInstance()->mainLoop(1.0f / 60);
}

TEST_F(Touches, PriorityOrderSwallowAndWhatReachesAllAtOnceHandlers) {
    Scene* scene = runScene();
    Log log;
    scene->addChild(RecordingLayer::make("std", &log, Mode::AllAtOnce));
    scene->addChild(RecordingLayer::make("late", &log, Mode::OneByOne, 5, true));
    scene->addChild(RecordingLayer::make("first", &log, Mode::OneByOne, -10, false));
    auto* mid = RecordingLayer::make("mid", &log, Mode::OneByOne, 0, true);
    mid->claimArea = Rect(0, 0, 100, 100);
    scene->addChild(mid);

    tap(1, Vec2(50, 50));  // mid claims and swallows: late and std hear nothing
    EXPECT_EQ(log, (Log{"first:began:1", "mid:began:1", "first:ended:1", "mid:ended:1"}));

    log.clear();
    tap(2, Vec2(300, 300));  // mid declines; late claims and swallows
    EXPECT_EQ(log, (Log{"first:began:2", "mid:began:2:no", "late:began:2", "first:ended:2", "late:ended:2"}));

    log.clear();
    scene->removeChild(scene->getChildren()[1]);  // "late" leaves: nothing swallows outside mid
    tap(3, Vec2(300, 300));
    EXPECT_EQ(log, (Log{"first:began:3", "mid:began:3:no", "std:began:3", "first:ended:3", "std:ended:3"}));
}

TEST_F(Touches, TwoFingersAtOnceKeepTheirIds) {
    Scene* scene = runScene();
    Log log;
    auto* multi = RecordingLayer::make("multi", &log, Mode::AllAtOnce);
    scene->addChild(multi);
    auto* left = RecordingLayer::make("left", &log, Mode::OneByOne, 0, true);
    left->claimArea = Rect(0, 0, 100, 320);
    scene->addChild(left);
    auto* director = Director::getInstance();
    // Frame 1: three fingers down in the same frame; finger 7 lands in the left handler's area.
    director->queueTouch(TouchPhase::Began, 7, Vec2(50, 100));
    director->queueTouch(TouchPhase::Began, 1, Vec2(200, 100));
    director->queueTouch(TouchPhase::Began, 2, Vec2(400, 100));
    step();
    EXPECT_EQ(log, (Log{"left:began:7", "left:began:1:no", "left:began:2:no", "multi:began:12"}));
    // Frame 2: finger 2 moves; finger 7 moves (heard by its claimer only).
    log.clear();
    director->queueTouch(TouchPhase::Moved, 2, Vec2(410, 130));
    director->queueTouch(TouchPhase::Moved, 7, Vec2(60, 100));
    step();
    EXPECT_EQ(log, (Log{"left:moved:7", "multi:moved:2"}));
    ASSERT_EQ(multi->lastTouches.size(), 1u);
    EXPECT_EQ(multi->lastTouches[0]->getDelta(), Vec2(10, 30));
    EXPECT_EQ(multi->lastTouches[0]->getStartLocation(), Vec2(400, 100));
    // Frame 3: finger 1 lifts, finger 2 is cancelled; an unknown finger is ignored.
    log.clear();
    director->queueTouch(TouchPhase::Ended, 1, Vec2(200, 100));
    director->queueTouch(TouchPhase::Ended, 99, Vec2(200, 100));
    director->queueTouch(TouchPhase::Cancelled, 2, Vec2(410, 130));
    step();
    EXPECT_EQ(log, (Log{"multi:ended:1", "multi:cancelled:2"}));
    EXPECT_EQ(director->getTouchDispatcher()->activeTouchCount(), 1u);  // finger 7 is still down
}

TEST_F(Touches, SeveralMovesOfAFingerBetweenFramesAreEachSeen) {
    Scene* scene = runScene();
    Log log;
    auto* multi = RecordingLayer::make("multi", &log, Mode::AllAtOnce);
    scene->addChild(multi);
    std::vector<Vec2> deltas;
    struct Deltas : StandardTouchDelegate {
        std::vector<Vec2>* out;
        void ccTouchesMoved(const std::vector<Touch*>& ts, Event*) override {
            for (Touch* t : ts)
                if (t->getID() == 1) out->push_back(t->getDelta());
        }
    } watcher;
    watcher.out = &deltas;
    auto* director = Director::getInstance();
    director->getTouchDispatcher()->addStandardDelegate(&watcher, 5);
    director->queueTouch(TouchPhase::Began, 1, Vec2(100, 100));
    director->queueTouch(TouchPhase::Began, 2, Vec2(300, 100));
    step();
    // A host with several motion events per frame: finger 1 moves twice, finger 2 once.
    log.clear();
    director->queueTouch(TouchPhase::Moved, 1, Vec2(110, 100));
    director->queueTouch(TouchPhase::Moved, 2, Vec2(300, 120));
    director->queueTouch(TouchPhase::Moved, 1, Vec2(130, 100));
    step();
    EXPECT_EQ(log, (Log{"multi:moved:12", "multi:moved:1"}));  // never the same finger twice in a call
    EXPECT_EQ(deltas, (std::vector<Vec2>{Vec2(10, 0), Vec2(20, 0)}));
    director->getTouchDispatcher()->removeDelegate(&watcher);
}

struct Freed : RecordingLayer {
    Freed(bool* flag, Log* log) : RecordingLayer("self", log), flag(flag) {}
    ~Freed() override { *flag = true; }
    bool* flag;
};

TEST_F(Touches, HandlerThatRemovesItsNodeOrReplacesTheScene) {
    Scene* scene = runScene();
    Log log;
    bool freed = false;
    auto* self = new Freed(&freed, &log);
    self->init();
    self->autorelease();
    self->setTouchMode(Mode::OneByOne);
    self->setSwallowsTouches(false);  // a swallowing one keeps the touch even as it leaves (below)
    self->setTouchEnabled(true);
    self->onBegan = [&] { self->removeFromParent(); };
    scene->addChild(self);
    auto* after = RecordingLayer::make("after", &log, Mode::OneByOne, 10);
    scene->addChild(after);
    tap(1, Vec2(10, 10));
    // The removed handler is not called again; the others still are; it is freed at the frame's end.
    EXPECT_EQ(log, (Log{"self:began:1", "after:began:1", "after:ended:1"}));
    EXPECT_TRUE(freed);

    log.clear();
    auto* replacer = RecordingLayer::make("replacer", &log, Mode::AllAtOnce);
    Scene* next = Scene::create();
    replacer->onBegan = [] {};
    scene->addChild(replacer);
    struct Replace : StandardTouchDelegate {
        Scene* next;
        void ccTouchesBegan(const std::vector<Touch*>&, Event*) override {
            Director::getInstance()->replaceScene(next);
        }
    } replace;
    replace.next = next;
    Director::getInstance()->getTouchDispatcher()->addStandardDelegate(&replace, -1);
    tap(2, Vec2(10, 10));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&replace);
}

TEST_F(Touches, ASwallowedTouchStaysSwallowedWhenItsClaimerGoes) {
    struct Case {
        const char* name;
        bool leaveInBegan;  // else the claimer leaves between the finger's down and its moves
        Log expected;
    };
    const Case cases[] = {
        {"pop-up closing as it claims", true, Log{"popup:began:1"}},
        {"claimer removed while the finger is down", false, Log{"popup:began:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        Scene* scene = runScene();
        Log log;
        scene->addChild(RecordingLayer::make("game", &log, Mode::AllAtOnce));
        RecordingLayer* popup = RecordingLayer::make("popup", &log, Mode::OneByOne, -1, true);
        if (c.leaveInBegan) popup->onBegan = [popup] { popup->removeFromParent(); };
        scene->addChild(popup);
        auto* director = Director::getInstance();
        director->queueTouch(TouchPhase::Began, 1, Vec2(50, 50));
        step();
        if (!c.leaveInBegan) popup->removeFromParent();
        director->queueTouch(TouchPhase::Moved, 1, Vec2(60, 50));
        director->queueTouch(TouchPhase::Ended, 1, Vec2(60, 50));
        step();
        EXPECT_EQ(log, c.expected);

        // The next finger reaches the game again.
        log.clear();
        tap(2, Vec2(50, 50));
        EXPECT_EQ(log, (Log{"game:began:2", "game:ended:2"}));
    }
}

TEST_F(Touches, WindowPixelsToDesignPoints) {
    auto* d = Director::getInstance();
    EXPECT_EQ(d->getWinSize(), Size(568, 320));
    EXPECT_EQ(d->convertToGL(Vec2(0, 0)), Vec2(0, 320));
    EXPECT_EQ(d->convertToGL(Vec2(1136, 640)), Vec2(568, 0));
    EXPECT_EQ(d->convertToGL(Vec2(568, 160)), Vec2(284, 240));
    EXPECT_EQ(d->convertToUI(Vec2(284, 240)), Vec2(568, 160));
    d->setFrameSize(1000, 500);  // exact fit stretches each axis on its own
    EXPECT_EQ(d->convertToGL(Vec2(500, 500)), Vec2(284, 0));
}

// ---- menus ----

class Menus : public SceneGraphTest {
protected:
    // An item whose images are plain sized nodes (no textures needed).
    static MenuItemSprite* item(Vec2 pos, std::vector<std::string>* log, const std::string& name) {
        auto image = [] {
            Node* n = Node::create();
            n->setContentSize(Size(40, 20));
            return n;
        };
        MenuItemSprite* it = MenuItemSprite::create(image(), image(), image(), [log, name](Ref* sender) {
            log->push_back(name + (static_cast<Node*>(sender)->getTag() == 42 ? ":tag42" : ""));
        });
        it->setPosition(pos);
        return it;
    }
};

TEST_F(Menus, TouchedItemIsChosenByItsBoundingBox) {
    Scene* scene = runScene();
    Log log;
    MenuItemSprite* a = item(Vec2(100, 100), &log, "a");
    a->setTag(42);
    MenuItemSprite* b = item(Vec2(200, 100), &log, "b");
    Menu* menu = Menu::create(a, b, nullptr);
    Node* holder = Node::create();
    holder->setPosition(10, 0);  // the menu's items are in menu space; the hit test in world space
    holder->addChild(menu);
    scene->addChild(holder);
    Log below;
    scene->addChild(RecordingLayer::make("below", &below, Mode::AllAtOnce));

    tap(1, Vec2(129, 109));  // inside a (world box x 90..130, y 90..110)
    EXPECT_EQ(log, (Log{"a:tag42"}));
    EXPECT_TRUE(below.empty());  // the menu swallowed it
    tap(2, Vec2(160, 100));      // between the items: the menu does not claim it
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(below.size(), 2u);

    b->setEnabled(false);
    EXPECT_TRUE(b->getDisabledImage()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    tap(3, Vec2(210, 100));
    EXPECT_EQ(log.size(), 1u);  // a disabled item is ignored
}

TEST_F(Menus, SelectionFollowsTheFingerAndActivatesOnReleaseInside) {
    Scene* scene = runScene();
    Log log;
    MenuItemSprite* a = item(Vec2(100, 100), &log, "a");
    scene->addChild(Menu::create({a}));
    auto* d = Director::getInstance();
    d->queueTouch(TouchPhase::Began, 1, Vec2(100, 100));
    step();
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    d->queueTouch(TouchPhase::Moved, 1, Vec2(300, 300));
    step();
    EXPECT_FALSE(a->isSelected());
    d->queueTouch(TouchPhase::Ended, 1, Vec2(300, 300));
    step();
    EXPECT_TRUE(log.empty());  // released outside: nothing happens
    EXPECT_TRUE(a->getNormalImage()->isVisible());
}

TEST_F(Menus, ToggleAdvancesThenCallsBackAndMenusWorkWhilePaused) {
    Scene* scene = runScene();
    Log log;
    Log unused;
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            log.push_back("index " + std::to_string(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()));
        },
        {item(Vec2(), &unused, "on"), item(Vec2(), &unused, "off")});
    toggle->setPosition(100, 100);
    scene->addChild(Menu::create({toggle}));
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 20));

    Director::getInstance()->pause();  // a pause overlay's menu keeps working
    tap(1, Vec2(100, 100));
    tap(1, Vec2(100, 100));
    EXPECT_EQ(log, (Log{"index 1", "index 0"}));
    EXPECT_TRUE(unused.empty());  // the sub-items' own call-backs are not used
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems()[1]);
}

TEST_F(Menus, HiddenMenuAndCallbackThatRemovesTheMenu) {
    Scene* scene = runScene();
    Log log;
    MenuItemSprite* a = item(Vec2(100, 100), &log, "a");
    Menu* menu = Menu::create({a});
    scene->addChild(menu);
    menu->setVisible(false);
    tap(1, Vec2(100, 100));
    EXPECT_TRUE(log.empty());
    menu->setVisible(true);
    a->setCallback([&](Ref*) {
        log.push_back("removing");
        menu->removeFromParent();
    });
    tap(2, Vec2(100, 100));
    EXPECT_EQ(log, (Log{"removing"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap(3, Vec2(100, 100));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Menus, AlignItemsVertically) {
    Log log;
    Menu* menu = Menu::create(item(Vec2(), &log, "a"), item(Vec2(), &log, "b"), item(Vec2(), &log, "c"), nullptr);
    menu->alignItemsVertically(10);
    // Three 20-high items, 10 apart: 80 in all, centred on y = 0.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(0, 30));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(menu->getChildren()[2]->getPosition(), Vec2(0, -30));
}

// ---- scroll view ----

class ScrollViews : public SceneGraphTest {
protected:
    ScrollView* makeView(Scene* scene) {
        ScrollView* view = ScrollView::create(Size(100, 100));
        view->setDirection(ScrollView::Direction::Vertical);
        view->setContentSize(Size(100, 300));
        view->setPosition(50, 50);
        scene->addChild(view);
        return view;
    }
    static void drag(int id, Vec2 from, Vec2 to, bool release = true) {
        auto* d = Director::getInstance();
        d->queueTouch(TouchPhase::Began, id, from);
        d->mainLoop(1.0f / 60);
        d->queueTouch(TouchPhase::Moved, id, from + (to - from) * 0.5f);
        d->mainLoop(1.0f / 60);
        d->queueTouch(TouchPhase::Moved, id, to);
        d->mainLoop(1.0f / 60);
        if (release) {
            d->queueTouch(TouchPhase::Ended, id, to);
            d->mainLoop(1.0f / 60);
        }
    }
};

TEST_F(ScrollViews, OffsetsAreClampedToTheContent) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -200));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    const struct {
        Vec2 asked, got;
    } cases[] = {{{0, -500}, {0, -200}}, {{0, 50}, {0, 0}}, {{0, -120}, {0, -120}}, {{30, -10}, {0, -10}}};
    for (const auto& c : cases) {
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.got);
    }
    // Animated: reaches the offset over the bounce time, only as frames pass.
    view->setContentOffset(Vec2(0, -200), true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -10));
    step(12);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -200));
}

TEST_F(ScrollViews, DraggingMovesTheContentAndSwallowsTheFinger) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, -200));
    Log log;
    scene->addChild(RecordingLayer::make("below", &log, Mode::OneByOne, 1, false));
    drag(1, Vec2(100, 60), Vec2(100, 90), false);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -170));
    Director::getInstance()->queueTouch(TouchPhase::Ended, 1, Vec2(100, 90));
    step();
    EXPECT_FALSE(view->isDragging());
    // The handler below saw the finger go down, but none of its moves once dragging began.
    EXPECT_EQ(log, (Log{"below:began:1"}));

    drag(2, Vec2(100, 60), Vec2(100, 500));  // far past the end: clamped
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    drag(3, Vec2(100, 200), Vec2(100, 100));  // starts outside the view: ignored
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViews, BounceablePullsPastTheEndAndSpringsBack) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    drag(1, Vec2(100, 60), Vec2(100, 100), false);  // pulls 40 past the top end
    EXPECT_GT(view->getContentOffset().y, 0);
    Director::getInstance()->queueTouch(TouchPhase::Ended, 1, Vec2(100, 100));
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViews, AFarPullStopsAShortOvershootPastTheEndAndSpringsBack) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    const float most = 100 * ScrollView::kOvershootFraction;  // an eighth of the view's height
    drag(1, Vec2(100, 60), Vec2(100, 140), false);            // 80 past the top end, in two moves
    EXPECT_NEAR(view->getContentOffset().y, most, 1e-4);
    Director::getInstance()->queueTouch(TouchPhase::Moved, 1, Vec2(100, 120));  // back by 20: still pulled
    step();
    EXPECT_NEAR(view->getContentOffset().y, most, 1e-4);
    Director::getInstance()->queueTouch(TouchPhase::Moved, 1, Vec2(100, 60));  // back where it began
    step();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    Director::getInstance()->queueTouch(TouchPhase::Moved, 1, Vec2(100, 50));
    step();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -10));
    Director::getInstance()->queueTouch(TouchPhase::Ended, 1, Vec2(100, 50));
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -10));  // inside: stays

    drag(2, Vec2(100, 140), Vec2(100, 60 - 400));  // far past the bottom end, then released
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -200));
}

// A parent that tracks the finger itself moves the content through dragBy and relax: the same
// ends, and the other axis stays free for the parent's own slides.
TEST_F(ScrollViews, DragByKeepsTheEndsAndLeavesTheOtherAxisAlone) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    view->setTouchEnabled(false);
    view->getContainer()->setPositionX(-380);
    const float most = 100 * ScrollView::kOvershootFraction;
    for (int i = 0; i < 10; ++i) view->dragBy(Vec2(0, -100));  // a thousand points down
    EXPECT_EQ(view->getContentOffset(), Vec2(-380, -200 - most));
    view->relax();
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-380, -200));
    for (int i = 0; i < 10; ++i) view->dragBy(Vec2(0, 100));
    EXPECT_EQ(view->getContentOffset(), Vec2(-380, most));
    view->relax();
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-380, 0));

    view->setBounceable(false);  // no overshoot at all
    view->dragBy(Vec2(0, 50));
    EXPECT_EQ(view->getContentOffset(), Vec2(-380, 0));
}

TEST_F(ScrollViews, ContentIsClippedToTheView) {
    Scene* scene = runScene();
    ScrollView* view = makeView(scene);
    LayerColor* row = LayerColor::create(Color4B{1, 2, 3, 255}, 100, 30);
    view->addChild(row);  // goes into the container
    EXPECT_EQ(row->getParent(), view->getContainer());
    step();
    const auto& quads = Director::getInstance()->getDrawList().quads();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_TRUE(quads[0].clipped);
    EXPECT_EQ(quads[0].clip, Rect(50, 50, 100, 100));
}

}  // namespace
}  // namespace tvo::test
