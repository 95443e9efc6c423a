// Offscreen rendering of engine scenes: placement, flips, rotation and fades of pictures, colour
// layers, clipping and text, on the normal and on a stretched window.
#include <gtest/gtest.h>

#include <cmath>

#include "OffscreenCanvas.h"
#include "engine/ClipNode.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/TempDir.h"

using namespace tvo;

namespace {
const Rgba kRed{220, 30, 30, 255}, kBlue{30, 40, 210, 255}, kBlack{0, 0, 0, 255}, kGreen{20, 200, 60, 255};

// The left half red, the right half blue (64 x 32 pixels unless given).
void writeTwoColourPng(const std::string& path, int w = 64, int h = 32) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = x < w / 2 ? kRed : kBlue;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    Image image;
    ASSERT_TRUE(image.initWithRawData(std::move(px), w, h));
    ASSERT_TRUE(image.saveToPNG(path));
}

// The same halves as a JPEG: a picture without an alpha channel.
void writeTwoColourJpeg(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 24, SDL_PIXELFORMAT_RGB24);
    SDL_Rect left{0, 0, 32, 32}, right{32, 0, 32, 32};
    SDL_FillRect(s, &left, SDL_MapRGB(s->format, Uint8(kRed.r), Uint8(kRed.g), Uint8(kRed.b)));
    SDL_FillRect(s, &right, SDL_MapRGB(s->format, Uint8(kBlue.r), Uint8(kBlue.g), Uint8(kBlue.b)));
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

size_t countBright(const OffscreenCanvas& c, int x0, int y0, int x1, int y1) {
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba p = c.at(x, y);
            if (p.r + p.g + p.b > 300) ++n;
        }
    return n;
}
}  // namespace

class Render : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        writeTwoColourPng((dir.path() / "halves.png").string());
        writeTwoColourPng((dir.path() / "big-halves.png").string(), 1136, 640);
        writeTwoColourJpeg((dir.path() / "halves.jpg").string());
        canvas = std::make_unique<OffscreenCanvas>(dir.str(), int(GetParam().width), int(GetParam().height));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { canvas.reset(); }

    TempDir dir;
    std::unique_ptr<OffscreenCanvas> canvas;
    Scene* scene = nullptr;
};

// The design area is 568 x 320 on both windows; the second stretches it unevenly.
INSTANTIATE_TEST_SUITE_P(Windows, Render, ::testing::Values(Size(1136, 640), Size(700, 900)), [](const auto& info) {
    return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
});

TEST_P(Render, PicturesLandWhereTheirNodesAreScaledRotatedFlippedAndFaded) {
    struct Case {
        const char* what;
        const char* file;
        bool flipX;
        float rotation;
        uint8_t opacity;
        Vec2 offsetA, offsetB;  // design offsets from the sprite's centre
        Rgba wantA, wantB;
    };
    // The sprite is 32 x 16 points at content scale 2, shown at scale 4: 128 x 64 points.
    const Case cases[] = {
        {"plain", "halves.png", false, 0, 255, {-32, 0}, {32, 0}, kRed, kBlue},
        {"flipped", "halves.png", true, 0, 255, {-32, 0}, {32, 0}, kBlue, kRed},
        {"half turn", "halves.png", false, 180, 255, {-32, 0}, {32, 0}, kBlue, kRed},
        {"quarter turn clockwise", "halves.png", false, 90, 255, {0, 32}, {0, -32}, kRed, kBlue},
        {"half faded", "halves.png", false, 0, 128, {-32, 0}, {32, 0}, Rgba{110, 15, 15, 255}, Rgba{15, 20, 105, 255}},
        {"opaque picture", "halves.jpg", false, 0, 255, {-32, 0}, {32, 0}, kRed, kBlue},
        {"opaque picture half faded",
         "halves.jpg",
         false,
         0,
         128,
         {-32, 0},
         {32, 0},
         Rgba{110, 15, 15, 255},
         Rgba{15, 20, 105, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        Sprite* s = Sprite::create(c.file);
        ASSERT_NE(s, nullptr);
        s->setPosition(Vec2(300, 170));
        s->setScale(4);
        s->setFlipX(c.flipX);
        s->setRotation(c.rotation);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        canvas->renderFrame();
        Rgba a = canvas->atDesign(Vec2(300, 170) + c.offsetA), b = canvas->atDesign(Vec2(300, 170) + c.offsetB);
        EXPECT_TRUE(near(a, c.wantA)) << a;
        EXPECT_TRUE(near(b, c.wantB)) << b;
        // Just outside the picture the window stays black.
        bool upright = c.rotation == 90;
        float reachX = upright ? 32.f : 64.f, reachY = upright ? 64.f : 32.f;
        EXPECT_TRUE(near(canvas->atDesign(Vec2(300 + reachX + 3, 170)), kBlack));
        EXPECT_TRUE(near(canvas->atDesign(Vec2(300, 170 + reachY + 3)), kBlack));
    }
}

TEST_P(Render, BigPicturesStayWholeUprightAndTurned) {
    // A picture over the whole window and a big turned one: both halves keep their colour all
    // along the rows (a torn picture shows the wrong half along a diagonal).
    for (float rotation : {0.f, 12.f}) {
        SCOPED_TRACE(rotation);
        scene->removeAllChildren();
        Sprite* s = Sprite::create("big-halves.png");  // a window-sized picture at content scale 2
        s->setPosition(Vec2(284, 160));
        s->setRotation(rotation);
        scene->addChild(s);
        canvas->renderFrame();
        float c = std::cos(rotation * float(M_PI) / 180), sn = std::sin(rotation * float(M_PI) / 180);
        for (float along : {-250.f, -150.f, -40.f, 40.f, 150.f, 250.f})
            for (float across : {-100.f, 0.f, 100.f}) {
                // Clockwise turn in y-up space: (x, y) -> (x c + y s, -x s + y c).
                Vec2 p(284 + along * c + across * sn, 160 - along * sn + across * c);
                if (p.x < 1 || p.x > 567 || p.y < 1 || p.y > 319) continue;
                Rgba got = canvas->atDesign(p);
                EXPECT_TRUE(near(got, along < 0 ? kRed : kBlue)) << along << "," << across << " " << got;
            }
    }
}

TEST_P(Render, ColourLayerFillsTheWholeWindow) {
    scene->addChild(LayerColor::create(Color4B{20, 200, 60, 255}));
    canvas->renderFrame();
    int w = int(GetParam().width), h = int(GetParam().height);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}})
        EXPECT_TRUE(near(canvas->at(x, y), kGreen)) << x << "," << y << " " << canvas->at(x, y);
}

TEST_P(Render, ClippedSubtreeDrawsNothingOutsideItsRectangle) {
    // The clip node is moved, so its local rectangle (10,20 100x60) sits at 110,70 in the world.
    ClipNode* clip = ClipNode::create(Rect(10, 20, 100, 60));
    clip->setPosition(Vec2(100, 50));
    LayerColor* fill = LayerColor::create(Color4B{20, 200, 60, 255}, 568, 320);
    fill->setPosition(Vec2(-100, -50));
    clip->addChild(fill);
    Sprite* picture = Sprite::create("halves.png");
    picture->setScale(10);
    picture->setPosition(Vec2(60, 50));
    clip->addChild(picture);
    scene->addChild(clip);
    canvas->renderFrame();

    const Rect world(110, 70, 100, 60);
    const float in = 3, out = 3;
    // Inside each edge something is drawn, just outside it nothing.
    EXPECT_FALSE(near(canvas->atDesign(Vec2(world.getMinX() + in, world.getMidY())), kBlack));
    EXPECT_FALSE(near(canvas->atDesign(Vec2(world.getMaxX() - in, world.getMidY())), kBlack));
    EXPECT_FALSE(near(canvas->atDesign(Vec2(world.getMidX(), world.getMinY() + in)), kBlack));
    EXPECT_FALSE(near(canvas->atDesign(Vec2(world.getMidX(), world.getMaxY() - in)), kBlack));
    for (Vec2 p : {Vec2(world.getMinX() - out, world.getMidY()), Vec2(world.getMaxX() + out, world.getMidY()),
                   Vec2(world.getMidX(), world.getMinY() - out), Vec2(world.getMidX(), world.getMaxY() + out),
                   Vec2(5, 5), Vec2(560, 310)})
        EXPECT_TRUE(near(canvas->atDesign(p), kBlack)) << p.x << "," << p.y << " " << canvas->atDesign(p);
}

TEST_P(Render, LabelTextIsDrawnInsideItsBoxInItsColour) {
    LabelTTF* label = LabelTTF::create("WWWW", "Arial", 40);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(284, 160));
    label->setColor(Color3B{255, 220, 0});
    scene->addChild(label);
    canvas->renderFrame();

    Rect box = label->worldBoundingBox();
    ASSERT_GT(box.size.width, 0);
    Vec2 tl = canvas->fit.designToWindow(Vec2(box.getMinX(), box.getMaxY()));
    Vec2 br = canvas->fit.designToWindow(Vec2(box.getMaxX(), box.getMinY()));
    size_t inside = countBright(*canvas, int(tl.x), int(tl.y), int(br.x), int(br.y));
    size_t area = size_t((br.x - tl.x) * (br.y - tl.y));
    EXPECT_GT(inside, area / 10) << "the glyphs cover a good part of the box";
    int w = int(GetParam().width), h = int(GetParam().height);
    size_t everywhere = countBright(*canvas, 0, 0, w, h);
    EXPECT_LE(everywhere - inside, area / 50) << "nearly nothing spills out of the box";
    // The brightest pixel carries the label's colour (yellow: no blue).
    Rgba best;
    for (int y = int(tl.y); y < int(br.y); ++y)
        for (int x = int(tl.x); x < int(br.x); ++x) {
            Rgba p = canvas->at(x, y);
            if (p.r + p.g > best.r + best.g) best = p;
        }
    EXPECT_TRUE(near(best, Rgba{255, 220, 0, 255}, 12)) << best;
}

// A label without dimensions keeps its one line even where the window's hinting makes the text a
// few pixels wider than the engine measured (the fuel gauge's small "100%"); a label with
// dimensions breaks its text inside its box.
TEST_P(Render, LabelsBreakTheirTextOnlyWhenTheirBoxHasRoomForMoreLines) {
    struct Case {
        const char* text;
        float size;
        Size dimensions;
        bool wraps;
    };
    const Case cases[] = {
        {"100%", 10, Size(), false},
        {"88.8% FUEL", 9, Size(), false},
        {"Drag the gas can to the filler and let it pour", 12, Size(120, 80), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        scene->removeAllChildren();
        LabelTTF* label = LabelTTF::create(c.text, "Arial", c.size, c.dimensions, TextAlignment::Left);
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(1, 0.5f));
        label->setPosition(Vec2(400, 160));
        scene->addChild(label);
        canvas->renderFrame();

        Rect box = label->worldBoundingBox();
        Vec2 tl = canvas->fit.designToWindow(Vec2(box.getMinX(), box.getMaxY()));
        Vec2 br = canvas->fit.designToWindow(Vec2(box.getMaxX(), box.getMinY()));
        int w = int(GetParam().width), h = int(GetParam().height);
        // Rows of text: bright rows separated by dark ones.
        int rows = 0;
        bool inRow = false;
        int lowest = -1;
        for (int y = 0; y < h; ++y) {
            bool bright = countBright(*canvas, 0, y, w, y + 1) > 0;
            if (bright && !inRow) ++rows;
            if (bright) lowest = y;
            inRow = bright;
        }
        ASSERT_GT(rows, 0) << "the text is drawn";
        if (c.wraps) {
            EXPECT_GE(rows, 2) << "the text breaks into lines";
            EXPECT_EQ(countBright(*canvas, int(br.x) + 2, 0, w, h), 0u) << "nothing runs past the box";
        } else {
            EXPECT_EQ(rows, 1) << "one line";
            EXPECT_LE(lowest, int(br.y) + 2) << "nothing below the box";
        }
        EXPECT_GE(lowest, int(tl.y));
    }
}

TEST(TextureStore, TexturesTheEngineDroppedAreReleased) {
    TempDir dir;
    writeTwoColourPng((dir.path() / "halves.png").string());
    OffscreenCanvas canvas(dir.str());
    desktop::TextureStore store(canvas.renderer, 2);
    Texture2D* tex = TextureCache::getInstance()->addImage("halves.png");
    ASSERT_NE(store.get(*tex), nullptr);
    EXPECT_EQ(store.get(*tex)->width, 64);
    uint32_t oldId = tex->getId();
    TextureCache::getInstance()->removeAllTextures();
    Texture2D* again = TextureCache::getInstance()->addImage("halves.png");
    EXPECT_NE(again->getId(), oldId);
    for (int i = 0; i < 3; ++i) {
        store.get(*again);
        store.endFrame();
    }
    EXPECT_EQ(store.size(), 1u) << "only the texture still drawn is kept";
    EXPECT_EQ(store.get(*TextureCache::getInstance()->emptyTexture()), nullptr);
}
