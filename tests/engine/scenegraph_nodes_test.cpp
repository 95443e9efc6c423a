// Nodes: transforms and bounding boxes, child order, reference counting, and the draw list.
#include <functional>
#include <string>
#include <vector>

#include "engine/ClipNode.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "scenegraph_fixture.h"

namespace tvo::test {
namespace {

using Nodes = SceneGraphTest;

// Compares the lower-left corner and the size within 1e-3, because rotation and scaling leave
// small float errors that an exact Rect comparison would reject. Failures are reported at these
// lines, so a caller that loops over cases needs a SCOPED_TRACE to show which one failed.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.getMinX(), x, 1e-3);
    EXPECT_NEAR(r.getMinY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

// Building is put off to the loop, so a case's nodes come into being just before they are
// measured. The builder may return a node deep in its tree; the loop finds the root itself.
struct BoxCase {
    const char* name;
    std::function<Node*()> build;  // returns the node to measure, inside a tree rooted at the scene
    Rect world;
};

TEST_F(Nodes, WorldBoundingBoxesOfNestedScaledRotatedFlippedNodes) {
    Scene* scene = runScene();
    auto sized = [](float w, float h) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        return n;
    };
    const BoxCase cases[] = {
        {"plain",
         [&] {
             // Without a set anchor the position is the lower-left corner, so the box starts at
             // exactly (5, 6).
             Node* n = sized(20, 10);
             n->setPosition(5, 6);
             return n;
         },
         Rect(5, 6, 20, 10)},
        {"centre anchor",
         [&] {
             Node* n = sized(40, 20);
             // The anchor point lands on the position: 100 - 0.5 * 40 = 80 and 100 - 0.5 * 20 =
             // 90.
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(100, 100);
             return n;
         },
         Rect(80, 90, 40, 20)},
        {"inside a scaled parent",
         [&] {
             // The parent's scale acts on the child's offset as well as its size: x = 100 + 2 * 10
             // = 120, y = 50 + 2 * 10 = 70, and 20 x 10 becomes 40 x 20.
             Node* parent = sized(0, 0);
             parent->setPosition(100, 50);
             parent->setScale(2);
             Node* child = sized(20, 10);
             child->setPosition(10, 10);
             parent->addChild(child);
             return child;
         },
         Rect(120, 70, 40, 20)},
        {"rotated 90 clockwise",
         [&] {
             Node* n = sized(20, 10);
             // With y pointing up, a clockwise quarter turn takes (x, y) to (y, -x). The 20 of
             // width then runs from y = 0 down to -20, and the 10 of height becomes the width.
             n->setRotation(90);
             return n;
         },
         Rect(0, -20, 10, 20)},
        {"flipped: content mirrored, box unchanged",
         [&] {
             Node* n = sized(40, 20);
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(100, 100);
             n->setFlipX(true);
             n->setFlipY(true);
             return n;
         },
         Rect(80, 90, 40, 20)},
        {"mirrored by a negative scale",
         [&] {
             Node* n = sized(40, 20);
             n->setPosition(100, 100);
             // The node mirrors about its left edge, so it covers x from 60 to 100. The box must
             // still come out with its smaller x first and a positive width.
             n->setScaleX(-1);
             return n;
         },
         Rect(60, 100, 40, 20)},
        {"three levels: rotate, scale, offset",
         [&] {
             // Worked from the inside out: c covers x 10..20, y 20..60; b halves y to 10..30; a's
             // half turn gives x -20..-10, y -30..-10; adding (200, 100) gives x 180..190, y
             // 70..90.
             Node* a = sized(0, 0);
             a->setPosition(200, 100);
             a->setRotation(180);
             Node* b = sized(0, 0);
             b->setScaleY(0.5f);
             a->addChild(b);
             Node* c = sized(10, 40);
             c->setPosition(10, 20);
             b->addChild(c);
             return c;
         },
         Rect(180, 70, 10, 20)},
        {"layer scales about its centre",
         [&] {
             // The layer is 568 x 320. Halved about its centre (284, 160) it covers 142..426 by
             // 80..240, and the position then adds 10 to x. The position itself is not shifted by
             // the anchor, unlike the centre anchor case above.
             Layer* l = Layer::create();
             l->setPosition(10, 0);
             l->setScale(0.5f);
             return static_cast<Node*>(l);
         },
         Rect(152, 80, 284, 160)},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = c.build();
        // The measured node can be nested, so climb to the top of its tree: that is the one to
        // attach, and the one to remove at the end of the case.
        Node* root = n;
        while (root->getParent()) root = root->getParent();
        scene->addChild(root);
        expectRect(n->worldBoundingBox(), c.world.getMinX(), c.world.getMinY(), c.world.size.width,
                   c.world.size.height);
        // World to node and back.
        Vec2 local(3, 4);
        // The two conversions must undo each other under rotation, mirroring and uneven scale too.
        // This alone would miss an error made equally in both directions; the box check above
        // covers that.
        Vec2 back = n->convertToNodeSpace(n->convertToWorldSpace(local));
        EXPECT_NEAR(back.x, local.x, 1e-3);
        EXPECT_NEAR(back.y, local.y, 1e-3);
        root->removeFromParent();
    }
}

TEST_F(Nodes, ChildrenOrderedByZStableAmongEqual) {
    // The parent is in no scene and no frame is run, so the child list has to be in order as soon
    // as each call returns.
    Node* parent = Node::create();
    std::vector<Node*> n;
    for (int i = 0; i < 5; ++i) {
        n.push_back(Node::create());
        n.back()->setTag(i);
    }
    parent->addChild(n[0], 0);
    parent->addChild(n[1], -1);
    parent->addChild(n[2], 0);
    parent->addChild(n[3], 1);
    parent->addChild(n[4], 0);
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : parent->getChildren()) t.push_back(c->getTag());
        return t;
    };
    // Lowest z first: 1 has z -1, then 0, 2 and 4 share z 0 in the order they were added, then 3
    // with z 1.
    EXPECT_EQ(tags(), (std::vector<int>{1, 0, 2, 4, 3}));
    parent->reorderChild(n[0], 0);  // moves behind the other z = 0 siblings
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 4, 0, 3}));
    // Setting z on the child must re-sort the parent's list too, just as reorderChild does.
    n[3]->setZOrder(-5);
    EXPECT_EQ(tags(), (std::vector<int>{3, 1, 2, 4, 0}));
    EXPECT_EQ(parent->getChildByTag(4), n[4]);
    parent->removeChildByTag(4);
    EXPECT_EQ(parent->getChildByTag(4), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 4u);
}

// Reports its own destruction through a caller's flag, which therefore has to outlive the node.
// Tests create it with new, so they must call autorelease themselves.
struct Tracked : Node {
    explicit Tracked(bool* freed) : freed(freed) {}
    ~Tracked() override { *freed = true; }
    bool* freed;
};

TEST_F(Nodes, RemovedNodesLiveUntilThePoolDrains) {
    Scene* scene = runScene();
    bool freed = false;
    auto* node = new Tracked(&freed);
    node->autorelease();
    scene->addChild(node);
    // The frame step drains the pool, which gives up the reference handed over by autorelease and
    // leaves the one taken by addChild.
    step();
    EXPECT_FALSE(freed);
    EXPECT_EQ(node->getReferenceCount(), 1u);  // only the parent holds it
    // This gives up the last reference, yet the node must not die inside the call: the release
    // waits for the pool, which is why the node can still be read below.
    node->removeFromParent();
    EXPECT_FALSE(freed);  // still usable in the rest of this frame
    EXPECT_EQ(node->getParent(), nullptr);
    step();
    EXPECT_TRUE(freed);

    // Moving a node between parents keeps it alive.
    bool movedFreed = false;
    auto* moved = new Tracked(&movedFreed);
    moved->autorelease();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->addChild(moved);
    // The extra reference spans the gap between the two parents. It is released after b has taken
    // its own, so the count cannot reach zero on the way.
    moved->retain();
    moved->removeFromParentAndCleanup(false);
    b->addChild(moved);
    moved->release();
    // Two frames, so that a release still waiting in the pool would have taken effect before the
    // check.
    step(2);
    EXPECT_FALSE(movedFreed);
    EXPECT_EQ(moved->getParent(), b);
    // Freed here, while the flag it writes is still alive (not when the fixture tears the scene down).
    b->removeFromParent();
    step();
    EXPECT_TRUE(movedFreed);
}

TEST_F(Nodes, ReplacedSceneIsCleanedUpAndFreed) {
    bool freed = false;
    auto* first = new Tracked(&freed);
    first->autorelease();
    Scene* scene = runScene();
    scene->addChild(first);
    int ticks = 0;
    first->schedule([&](float) { ++ticks; }, "tick");
    step();
    EXPECT_EQ(ticks, 1);
    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);  // switches in the frame step
    // One step has to do it in this order: tick the old scene, switch, then free the old scene
    // with its children. Do not use first after this point, since it is gone.
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_TRUE(freed);
    EXPECT_EQ(ticks, 2);  // the old scene's last frame ran before the switch
}

// After a scene change only the running scene's pictures stay cached: the old scene's own picture
// goes once the old scene is freed; a picture both show, one the new scene holds, and one cached
// (unheld) after the change stay.
TEST_F(Nodes, SceneChangeDropsThePicturesOnlyTheOldSceneShowed) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string oldOnly = writePng("old.png", 8, 8), shared = writePng("shared.png", 8, 8),
                      newOnly = writePng("new.png", 8, 8), later = writePng("later.png", 8, 8);
    Scene* scene = runScene();
    scene->addChild(Sprite::createWithTexture(cache->addImage(oldOnly)));
    scene->addChild(Sprite::createWithTexture(cache->addImage(shared)));
    // Run a frame with the old scene first, so its pictures are really in use before the change.
    step();
    Scene* next = Scene::create();
    next->addChild(Sprite::createWithTexture(cache->addImage(shared)));
    next->addChild(Sprite::createWithTexture(cache->addImage(newOnly)));
    Director::getInstance()->replaceScene(next);
    step();
    // textureForKey looks a picture up without loading it: old.png is still on disk, yet the
    // answer is null.
    EXPECT_EQ(cache->textureForKey(oldOnly), nullptr);
    EXPECT_NE(cache->textureForKey(shared), nullptr);
    EXPECT_NE(cache->textureForKey(newOnly), nullptr);
    cache->addImage(later);  // a picture the new scene caches for later
    // No sprite holds later.png, so its surviving three more frames shows that the purge belongs
    // to the scene change and not to each frame.
    step(3);
    EXPECT_NE(cache->textureForKey(later), nullptr);
    // The three are shared, new and later. The shared picture counts once although both scenes
    // asked for it.
    EXPECT_EQ(cache->textureCount(), 3u);
}

class DrawListTest : public SceneGraphTest {
protected:
    // Writes the 64 x 32 picture on the first call and reuses its path afterwards, so sprites made
    // from it in one test ask the cache for the same key.
    Texture2D* texture() {
        if (m_png.empty()) m_png = writePng("tex.png", 64, 32);
        return TextureCache::getInstance()->addImage(m_png);
    }
    std::string m_png;
};

TEST_F(DrawListTest, OrderClipOpacityAndVisibility) {
    Scene* scene = runScene();
    LayerColor* bg = LayerColor::create(Color4B{10, 20, 30, 255});
    scene->addChild(bg, -10);
    Node* group = Node::create();
    // Opacities multiply as fractions of 255: a gets 255 * 128 / 255 = 128, and b, with 128 of its
    // own, gets 128 * 128 / 255, which is 64 once the fraction is dropped.
    group->setOpacity(128);
    scene->addChild(group);
    Sprite* a = Sprite::createWithTexture(texture());
    Sprite* b = Sprite::createWithTexture(texture());
    Sprite* c = Sprite::createWithTexture(texture());
    b->setOpacity(128);
    group->addChild(a, 1);
    group->addChild(b, 1);   // same z: after a
    group->addChild(c, -1);  // behind a and b
    Node* hidden = Node::create();
    // The child sprite is itself visible; it must stay out of the draw list because its parent is
    // hidden.
    hidden->setVisible(false);
    hidden->addChild(Sprite::createWithTexture(texture()));
    scene->addChild(hidden);
    // The rectangle is in the node's own space, so scale and position apply to it: 50 x 40 doubled
    // is 100 x 80, starting at (100, 100).
    ClipNode* clip = ClipNode::create(Rect(0, 0, 50, 40));
    clip->setPosition(100, 100);
    clip->setScale(2);
    Sprite* inside = Sprite::createWithTexture(texture());
    clip->addChild(inside);
    scene->addChild(clip, 5);
    Sprite* after = Sprite::createWithTexture(texture());
    scene->addChild(after, 6);
    step();

    const auto& quads = Director::getInstance()->getDrawList().quads();
    std::vector<const Node*> order;
    for (const DrawQuad& q : quads) order.push_back(q.node);
    // Group, hidden and clip are absent because they add no quad of their own. The indexes used
    // below follow this order, for instance 2 is a and 4 is inside.
    EXPECT_EQ(order, (std::vector<const Node*>{bg, c, a, b, inside, after}));
    EXPECT_EQ(quads[0].kind, DrawQuad::Kind::Solid);
    EXPECT_EQ(quads[0].color, (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(quads[2].color.a, 128);  // the group's opacity
    EXPECT_EQ(quads[3].color.a, 64);   // multiplied down the tree
    EXPECT_FALSE(quads[3].clipped);
    ASSERT_TRUE(quads[4].clipped);
    expectRect(quads[4].clip, 100, 100, 100, 80);  // the clip rectangle in world space
    EXPECT_FALSE(quads[5].clipped);                // clipping ends with the subtree
}

TEST_F(DrawListTest, SpriteQuadCornersAndTextureCoordinates) {
    Scene* scene = runScene();
    // Shows a 32 x 16 part of the 64 x 32 texture, centred on its position: the corners lie 16 and
    // 8 away from (100, 50), at (84, 42) and (116, 58). Flipping leaves them in place and swaps u0
    // and u1, here 16 + 32 = 48 and 16.
    Sprite* s = Sprite::createWithTexture(texture(), Rect(16, 8, 32, 16));
    s->setPosition(100, 50);
    s->setFlipX(true);
    scene->addChild(s);
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    step();
    ASSERT_EQ(Director::getInstance()->getDrawList().size(), 1u);
    const DrawQuad& q = Director::getInstance()->getDrawList().quads()[0];
    EXPECT_EQ(q.corners[0], Vec2(84, 42));
    EXPECT_EQ(q.corners[2], Vec2(116, 58));
    EXPECT_FLOAT_EQ(q.u0, 48);  // flipped: u runs right to left
    EXPECT_FLOAT_EQ(q.u1, 16);
    EXPECT_FLOAT_EQ(q.v0, 8);
    EXPECT_FLOAT_EQ(q.v1, 24);

    // Content scale 2: the same texture is half as large in points; coordinates stay in pixels.
    Director::getInstance()->setContentScaleFactor(2);
    Sprite* half = Sprite::createWithTexture(texture());
    EXPECT_EQ(half->getContentSize(), Size(32, 16));
    scene->addChild(half);
    step();
    // Index 1, because the first sprite is still in the scene and was added earlier at the same z.
    const DrawQuad& h = Director::getInstance()->getDrawList().quads()[1];
    EXPECT_FLOAT_EQ(h.u1, 64);
    EXPECT_FLOAT_EQ(h.v1, 32);
}

TEST_F(DrawListTest, MissingFileGivesAnEmptySpriteThatDrawsNothing) {
    Scene* scene = runScene();
    // A missing picture or frame name gives a usable sprite of zero size instead of null, so it
    // can be added to the tree and go through a frame like any other.
    Sprite* s = Sprite::create("no-such-picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    scene->addChild(s);
    Sprite* byName = Sprite::createWithSpriteFrameName("no-such-frame");
    ASSERT_NE(byName, nullptr);
    scene->addChild(byName);
    step();
    EXPECT_EQ(Director::getInstance()->getDrawList().size(), 0u);
}

// A node that draws one solid quad and, while drawing, tries a change to the tree.
class Meddler : public Node {
public:
    static Meddler* create() { return createAutoreleased<Meddler>(); }
    // Empty unless a test sets it, so a plain Meddler just draws its quad.
    std::function<void(Meddler*)> change;

protected:
    void draw(DrawList& list, const AffineTransform& world, uint8_t opacity) override {
        drawSolid(list, world, Rect(0, 0, 4, 4), Color3B{1, 2, 3}, opacity);
        // Runs after its own quad is in the list and while the parent is still walking its
        // children, which is the moment the test needs.
        if (change) change(this);
    }
};

// The sibling passed in is the last child, so it has not been drawn yet when the change is tried.
struct DrawTimeChange {
    const char* name;
    std::function<void(Meddler* self, Node* parent, Node* sibling)> change;
};

// Drawing walks the live child list: a change to it from a draw must leave the list and the walk
// whole (each node drawn once, in order) and say what it refused, in this frame and the next.
TEST_F(DrawListTest, ChildListChangedWhileDrawingIsRefusedAndTheWalkStaysWhole) {
    const DrawTimeChange cases[] = {
        {"remove itself", [](Meddler* self, Node*, Node*) { self->removeFromParent(); }},
        {"remove a sibling drawn later", [](Meddler*, Node* parent, Node* sibling) { parent->removeChild(sibling); }},
        {"remove every child", [](Meddler*, Node* parent, Node*) { parent->removeAllChildren(); }},
        {"add a sibling", [](Meddler*, Node* parent, Node*) { parent->addChild(Meddler::create()); }},
        {"add a child to itself", [](Meddler* self, Node*, Node*) { self->addChild(Node::create()); }},
        {"move itself to the front", [](Meddler* self, Node* parent, Node*) { parent->reorderChild(self, -1); }},
        {"move itself to the back", [](Meddler* self, Node*, Node*) { self->setZOrder(100); }},
    };
    for (const DrawTimeChange& c : cases) {
        SCOPED_TRACE(c.name);
        // Start each case with a fresh director, so that no scene or meddler from the case before
        // is drawn or logs a line.
        Director::getInstance()->reset();
        Scene* scene = runScene();
        Node* parent = Node::create();
        scene->addChild(parent);
        auto* first = Meddler::create();
        auto* meddler = Meddler::create();
        auto* last = Meddler::create();
        parent->addChild(first);
        parent->addChild(meddler);
        parent->addChild(last);
        // Holds references to this pass's variables, so the meddler must not be drawn once the
        // pass is over.
        meddler->change = [&](Meddler* self) { c.change(self, parent, last); };
        std::vector<std::string> lines;
        setLogSink([&](const std::string& line) { lines.push_back(line); });
        // The second frame shows that a refused change was dropped, not kept back and applied
        // after the first walk.
        for (int frame = 0; frame < 2; ++frame) {
            step();
            std::vector<const Node*> drawn;
            for (const DrawQuad& q : Director::getInstance()->getDrawList().quads()) drawn.push_back(q.node);
            EXPECT_EQ(drawn, (std::vector<const Node*>{first, meddler, last})) << "frame " << frame;
            EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{first, meddler, last}));
            // Catches the case that adds a child to the meddler itself, which the parent's list
            // would not show.
            EXPECT_EQ(meddler->getChildrenCount(), 0u);
        }
        // Cleared before the ASSERT, which leaves the test on failure: the sink writes to lines,
        // and must not outlive it.
        setLogSink(nullptr);
        // Counts calls, not children: removeAllChildren is one refusal although it concerns three
        // nodes.
        ASSERT_EQ(lines.size(), 2u);  // one refusal a frame
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(lines[0].rfind("NODE: ", 0), 0u) << lines[0];
    }
}

}  // namespace
}  // namespace tvo::test
