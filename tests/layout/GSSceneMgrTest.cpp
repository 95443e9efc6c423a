// GSSceneMgr building layout items into sprites, buttons and toggles, and GSViewport
// clipping its subtree; real PNG files in a small pack of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "layout/GSLayoutParser.h"
#include "layout/GSSceneMgr.h"
#include "layout/GSViewport.h"
#include "runtime/host/GameHost.h"
#include "support/TempDir.h"

namespace {

// A pack folder of small pictures, and a headless engine that finds them.
class SceneBuilderTest : public ::testing::Test {
protected:
    // The order matters: the pictures are written first, then the host is started on their folder,
    // and the nodes are created once the engine exists. The scene is handed to the director last,
    // with the parent layer already in it.
    void SetUp() override {
        packDir = packFolder.str();
        for (const char* name : {"imBg.png", "b2RetryUp.png", "b2RetryDown.png", "biGlow.png", "biGlowDown.png",
                                 "biThird.png", "t2SoundOff.png", "t2SoundOn.png", "b3A.png", "b3B.png", "b3C.png",
                                 "b1One.png", "B2Upper.png", "x.png", "zzOther.png"})
            writePng(name, 20, 10);
        tvo::runtime::GameHost::Options options;
        options.assetsDir = packDir;
        options.bootGame = false;
        host = std::make_unique<tvo::runtime::GameHost>(options);
        parent = tvo::Layer::create();
        scene = tvo::Scene::create();
        scene->addChild(parent);
        tvo::Director::getInstance()->runWithScene(scene);
    }
    // The engine is shut down here while the pack folder still exists, since the fixture's members
    // are destroyed only later. The scene and parent pointers must not be used after this.
    void TearDown() override { host.reset(); }
    void writePng(const std::string& name, int w, int h) {
        tvo::RefPtr<tvo::Image> image(new tvo::Image());
        // The RefPtr holds a reference of its own, so the one that came with new is given back
        // here. Without this the image would leak.
        image->release();
        // Four bytes per pixel: a 20 x 10 picture needs 800 bytes, all set to 200. A failed check
        // leaves only this helper, so SetUp would carry on without the file.
        ASSERT_TRUE(image->initWithRawData(std::vector<uint8_t>(size_t(w) * h * 4, 200), w, h));
        ASSERT_TRUE(image->saveToPNG(packDir + "/" + name));
    }
    static tvo::RefPtr<GSLayoutItem> item(const std::string& file, float left = 0, float top = 0) {
        tvo::RefPtr<GSLayoutItem> it = GSLayoutItem::make();
        // The path has the shape that trimHead leaves behind for a picture in C:\Art\Layers, so
        // the builder has to find the file name after the last backslash. Width and height are
        // left as make() sets them.
        it->imagePath = "rt\\Layers\\" + file;
        it->left = left;
        it->top = top;
        return it;
    }
    // Builds the whole list, from index 0 up to but not including its size, and records the sender
    // of each press so a test can see which button fired.
    void build(const GSSceneMgr::Items& items, bool offset = true) {
        GSSceneMgr::initSpritesInNode([this](tvo::Ref* sender) { pressed.push_back(sender); }, "TestScreen", parent,
                                      items, 0, static_cast<int>(items.size()), 0, offset);
    }
    // Null when the last build added no menu, which the error cases rely on. Callers check it
    // before use unless the menu is certain to exist.
    tvo::Node* menu() const { return parent->getChildByTag(GSSceneMgr::kLayoutMenuTag); }

    TempDir packFolder{"pack"};
    std::string packDir;
    std::unique_ptr<tvo::runtime::GameHost> host;
    tvo::Scene* scene = nullptr;
    tvo::Layer* parent = nullptr;
    std::vector<tvo::Ref*> pressed;
};

// A button uses up one, two or three consecutive items according to its prefix, and its tag is the
// index of the last one: b3A at index 8 takes 9 and 10 as well and gets tag 10. Images take their
// own index as tag. The "bi" pictures alternate between visible and hidden, so the third one, at
// index 14, is visible again. Inserting an item shifts every later tag.
TEST_F(SceneBuilderTest, PrefixesDecideWhatIsBuiltAndTagsFollowTheItemIndex) {
    const GSSceneMgr::Items items = {
        item("imBg.png", 10, 20),         // 0 image
        item("b2RetryUp.png", 30, 40),    // 1 \ button, tag 2
        item("b2RetryDown.png", 30, 40),  // 2 /
        item("biGlow.png"),               // 3 visible
        item("zzOther.png"),              // 4 nothing
        item("biGlowDown.png"),           // 5 hidden partner of 3
        item("t2SoundOff.png"),           // 6 \ toggle, tag 7
        item("t2SoundOn.png"),            // 7 /
        item("b3A.png"),                  // 8 \ button, tag 10
        item("b3B.png"),                  // 9 |
        item("b3C.png"),                  // 10 /
        item("b1One.png"),                // 11 button, tag 11
        item("B2Upper.png"),              // 12 nothing: the prefix is case-sensitive
        item("x.png"),                    // 13 nothing: too short
        item("biThird.png"),              // 14 an odd "bi" stays visible
    };
    // The capture is closed before the checks, so that their failure messages are not swallowed
    // along with the builder's output.
    testing::internal::CaptureStdout();
    build(items);
    const std::string out = testing::internal::GetCapturedStdout();

    std::vector<int> spriteTags;
    // The menu is itself a child of the parent, so it is filtered out to leave just the sprites,
    // in the order they were added.
    for (tvo::Node* child : parent->getChildren())
        if (child->getTag() != GSSceneMgr::kLayoutMenuTag) spriteTags.push_back(child->getTag());
    EXPECT_EQ(spriteTags, (std::vector<int>{0, 3, 5, 14}));
    EXPECT_TRUE(parent->getChildByTag(3)->isVisible());
    EXPECT_FALSE(parent->getChildByTag(5)->isVisible());
    EXPECT_TRUE(parent->getChildByTag(14)->isVisible());

    tvo::Node* bg = parent->getChildByTag(0);
    EXPECT_EQ(bg->getAnchorPoint(), tvo::Vec2(0, 1));
    // The designer measures down from the top and the engine up from the bottom: 20 from the top
    // of the 320-point window gives y = 300. The anchor (0, 1) makes that the picture's top-left
    // corner.
    EXPECT_EQ(bg->getPosition(), tvo::Vec2(10, 300));

    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getPosition(), tvo::Vec2(0, 0));
    std::vector<int> buttonTags;
    for (tvo::Node* child : menu()->getChildren()) {
        buttonTags.push_back(child->getTag());
        // The z order equals the tag, so the buttons are stacked in the order of the layout.
        EXPECT_EQ(child->getZOrder(), child->getTag());
    }
    EXPECT_EQ(buttonTags, (std::vector<int>{2, 7, 10, 11}));
    // The cast gives null for a plain button, so this also proves that a "t2" pair became a
    // toggle.
    auto* toggle = dynamic_cast<tvo::MenuItemToggle*>(menu()->getChildByTag(7));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(menu()->getChildByTag(2)->getPosition(), tvo::Vec2(30, 280));

    // The number printed for a button is not its tag: the pair at index 1 prints 4 but has tag 2,
    // and the toggle at index 6 prints 9 but has tag 7. Code that looks up nodes must not take
    // tags from this output.
    EXPECT_NE(out.find("add child:imBg.png tag: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("b2:b2RetryUp.png tag: 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("t2:t2SoundOff.png tag: 9\n"), std::string::npos) << out;

    // A press reaches the handler with the button as sender.
    static_cast<tvo::MenuItem*>(menu()->getChildByTag(10))->activate();
    // The handler runs inside activate(), so the press is recorded without stepping a frame.
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(static_cast<tvo::Node*>(pressed[0])->getTag(), 10);
}

TEST_F(SceneBuilderTest, SelectedImageSitsAtItsDesignerOffsetWhenTheOffsetIsOn) {
    for (bool offset : {true, false}) {
        SCOPED_TRACE(offset);
        // Clears the menu of the previous round; otherwise the lookup by tag could return the old
        // button, built with the other offset setting.
        parent->removeAllChildren();
        build({item("b2RetryUp.png", 100, 50), item("b2RetryDown.png", 103, 52)}, offset);
        auto* button = dynamic_cast<tvo::MenuItemSprite*>(menu()->getChildByTag(1));
        ASSERT_NE(button, nullptr);
        // 3 points right and 2 points lower in the designer is (3, 2) from the button's lower-left corner.
        EXPECT_EQ(button->getSelectedImage()->getPosition(), offset ? tvo::Vec2(3, 2) : tvo::Vec2(0, 0));
        // The normal image stays at the button's origin in both rounds; the flag moves only the
        // selected one.
        EXPECT_EQ(button->getNormalImage()->getPosition(), tvo::Vec2(0, 0));
    }
}

// The range ends before the button has all its pictures, as when a "b2" sits at index 1 and the
// end index is 2. The builder then prints the error and stops. Sprites built before that point
// stay in the parent, but the menu is not added, so even a complete button made earlier in the
// same call does not appear.
TEST_F(SceneBuilderTest, AButtonRunningPastTheEndIndexStopsWithAnError) {
    struct Case {
        const char* name;
        GSSceneMgr::Items items;
        std::vector<int> spriteTags;
    };
    // The names are more than labels: one that starts with "images" makes the loop below pass 2 as
    // the end index instead of the list size. Renaming that case would change what it tests.
    const std::vector<Case> cases = {
        {"b2 last", {item("imBg.png"), item("b2RetryUp.png")}, {0}},
        {"b3 with one more", {item("imBg.png"), item("b3A.png"), item("b3B.png")}, {0}},
        {"t2 last", {item("t2SoundOff.png")}, {}},
        {"images after the error are not built", {item("b1One.png"), item("b2RetryUp.png"), item("imBg.png")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->removeAllChildren();
        const GSSceneMgr::Items& items = c.items;
        // Only the range up to the faulty button: the image after it lies outside.
        const int end = std::string(c.name).rfind("images", 0) == 0 ? 2 : static_cast<int>(items.size());
        testing::internal::CaptureStdout();
        GSSceneMgr::initSpritesInNode([](tvo::Ref*) {}, "TestScreen", parent, items, 0, end);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Error, next image is greater than end index\n"), std::string::npos);
        // In the last case "b1One.png" is a complete button in front of the faulty one, and it is
        // lost too.
        EXPECT_EQ(menu(), nullptr) << "no button of the call is shown";
        std::vector<int> tags;
        for (tvo::Node* child : parent->getChildren()) tags.push_back(child->getTag());
        EXPECT_EQ(tags, c.spriteTags);
    }
}

// The three children are the two sprites and the empty menu. Code may therefore look up the menu
// after a successful build even when the layout has no buttons.
TEST_F(SceneBuilderTest, OnlyImagesStillAddAnEmptyMenu) {
    build({item("imBg.png"), item("imBg.png", 5, 5)});
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
}

// Each mode picks an anchor and moves the position to match, so that the node covers the same
// area. The top edge is at 320 - 40 = 280. Mode 1 anchors at the top right, so x is 30 + 20 = 50;
// mode 2 anchors at the bottom left, so y is 280 - 10 = 270; mode 5 uses the centre, (40, 275).
// Mode 4 leaves the node as it was.
TEST_F(SceneBuilderTest, AdjustNodeModesPutTheTopLeftCornerAtTheDesignerSpot) {
    struct Case {
        int mode;
        tvo::Vec2 anchor, position;
    };
    // A 20 x 10 node (bounding box) at left 30, top 40 in a 320-point-high window.
    const Case cases[] = {
        {0, {0, 1}, {30, 280}}, {1, {1, 1}, {50, 280}},       {2, {0, 0}, {30, 270}},
        {3, {1, 0}, {50, 270}}, {5, {0.5f, 0.5f}, {40, 275}}, {4, {0.25f, 0.75f}, {-1, -1}},
    };
    tvo::RefPtr<GSLayoutItem> at = item("imBg.png", 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tvo::Node* node = tvo::Node::create();
        node->setContentSize(tvo::Size(20, 10));
        // The starting anchor and position differ from the result of every adjusting mode, so a
        // mode that does nothing can be told from one that does.
        node->setAnchorPoint(tvo::Vec2(0.25f, 0.75f));
        node->setPosition(tvo::Vec2(-1, -1));
        GSSceneMgr::adjustNode(node, at.get(), c.mode, tvo::Size(568, 320));
        EXPECT_EQ(node->getAnchorPoint(), c.anchor);
        EXPECT_EQ(node->getPosition(), c.position);
    }

    tvo::Node* node = tvo::Node::create();
    // With a reference item the position is the plain difference of the designer values, without
    // turning the y axis: 30 - 10 = 20 and 40 - 50 = -10.
    tvo::RefPtr<GSLayoutItem> reference = item("imBg.png", 10, 50);
    GSSceneMgr::adjustNode(node, at.get(), reference.get());
    EXPECT_EQ(node->getAnchorPoint(), tvo::Vec2(0, 1));
    EXPECT_EQ(node->getPosition(), tvo::Vec2(20, -10)) << "higher in the designer is a negative offset";
    tvo::Node* untouched = tvo::Node::create();
    // With the last argument true the node keeps its position at the origin, although the two
    // items differ.
    GSSceneMgr::adjustNode(untouched, at.get(), reference.get(), true);
    EXPECT_EQ(untouched->getPosition(), tvo::Vec2(0, 0));
}

// Joins parser and builder: the paths are trimmed to forms such as "\imBg.png" and must still lead
// to files in the pack folder. The last picture has no file, but its name starts with none of the
// known prefixes, so no sprite is built for it.
TEST_F(SceneBuilderTest, AParsedLayoutBuildsThroughTheSearchPaths) {
    const std::string xaml = R"(<Canvas>
  <Rectangle Canvas.Left="0" Canvas.Top="0"><Rectangle.Fill><ImageBrush ImageSource="C:\L\imBg.png"/></Rectangle.Fill></Rectangle>
  <Rectangle Canvas.Left="8" Canvas.Top="9"><Rectangle.Fill><ImageBrush ImageSource="C:\L\b2RetryUp.png"/></Rectangle.Fill></Rectangle>
  <Rectangle Canvas.Left="8" Canvas.Top="9"><Rectangle.Fill><ImageBrush ImageSource="C:\L\b2RetryDown.png"/></Rectangle.Fill></Rectangle>
  <Rectangle Canvas.Left="8" Canvas.Top="9"><Rectangle.Fill><ImageBrush ImageSource="C:\L\missing.png"/></Rectangle.Fill></Rectangle>
</Canvas>)";
    GSLayoutParser parser;
    parser.parseLayoutData(xaml.data(), xaml.size());
    ASSERT_EQ(parser.items.size(), 4u);
    testing::internal::CaptureStdout();
    GSSceneMgr::initSpritesInNode([](tvo::Ref*) {}, "TestScreen", parent, parser.items, 0,
                                  static_cast<int>(parser.items.size()));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(parent->getChildByTag(0), nullptr);
    EXPECT_EQ(parent->getChildByTag(0)->getContentSize(), tvo::Size(10, 5)) << "20 x 10 pixels at content scale 2";
    ASSERT_NE(menu(), nullptr);
    // The button takes items 1 and 2, so its tag is 2.
    EXPECT_NE(menu()->getChildByTag(2), nullptr);
    EXPECT_EQ(parent->getChildByTag(3), nullptr) << "an unknown prefix builds nothing";
}

// The viewport stands at (100, 50) inside a holder at (10, 20), so its clip must be (110, 70) with
// the size still 40 x 30. The second sprite is a sibling of the holder and is added after it,
// which shows that the clip ends with the viewport's subtree.
TEST_F(SceneBuilderTest, ViewportClipsItsSubtreeToItsWorldRectangle) {
    GSEngine::GSViewport* viewport = GSEngine::GSViewport::viewportWithRect(tvo::Rect(100, 50, 40, 30));
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->getPosition(), tvo::Vec2(100, 50));
    EXPECT_EQ(viewport->getContentSize(), tvo::Size(40, 30));
    tvo::Sprite* inside = tvo::Sprite::create("imBg.png");
    inside->setPosition(tvo::Vec2(5, 5));
    viewport->addChild(inside);
    tvo::Node* holder = tvo::Node::create();
    holder->setPosition(tvo::Vec2(10, 20));  // the clip follows the viewport into world space
    holder->addChild(viewport);
    parent->addChild(holder);
    tvo::Sprite* outside = tvo::Sprite::create("imBg.png");
    parent->addChild(outside);

    // Finds a node's quad in the director's draw list; null means the node was not drawn. The
    // pointer leads into that list, so it has to be fetched again after each stepped frame.
    auto quadOf = [](const tvo::Node* node) -> const tvo::DrawQuad* {
        for (const tvo::DrawQuad& q : tvo::Director::getInstance()->getDrawList().quads())
            if (q.node == node) return &q;
        return nullptr;
    };
    // The draw list is filled while a frame runs, so there is nothing to look up before this step.
    host->stepFrames(1);
    const tvo::DrawQuad* clipped = quadOf(inside);
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(clipped->clipped);
    EXPECT_EQ(clipped->clip, tvo::Rect(110, 70, 40, 30));
    ASSERT_NE(quadOf(outside), nullptr);
    EXPECT_FALSE(quadOf(outside)->clipped);

    // Hiding the viewport shows only in the next frame's list, hence the second step. The sprite
    // itself is still visible and is left out because of its parent.
    viewport->setVisible(false);
    host->stepFrames(1);
    EXPECT_EQ(quadOf(inside), nullptr) << "an invisible viewport draws nothing";
}

}  // namespace
