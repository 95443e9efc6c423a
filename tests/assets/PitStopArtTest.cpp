// The pit stop's pictures against the places the game gives them: what the player must reach is
// drawn where the game reacts, and controls the game sets at the window's edges show whole.
// Positions come from the running game (headless), pixels from the generated pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "PackFixture.h"
#include "app/AppTestSupport.h"
#include "app/SettingsKeys.h"
#include "app/ZUV_SharedClass.h"
#include "app/iphoneLoading.h"
#include "engine/Director.h"
#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "runtime/HeadlessHost.h"
#include "runtime/bots/StopBot.h"

namespace {

using tvo::DrawQuad;
using tvo::Vec2;

struct Texel {
    int r = 0, g = 0, b = 0, a = 0;
};

Texel texelAt(const tvo::Image& image, int x, int y) {
    x = std::clamp(x, 0, image.getWidth() - 1);
    y = std::clamp(y, 0, image.getHeight() - 1);
    const uint8_t* p = &image.getData()[(size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The file name part of a texture path.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Where a design point falls inside a quad, as texture pixel coordinates (flips included).
bool texelOf(const DrawQuad& q, Vec2 p, float& u, float& v) {
    Vec2 e1 = q.corners[1] - q.corners[0], e2 = q.corners[3] - q.corners[0], d = p - q.corners[0];
    float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-6f) return false;
    float s = (d.x * e2.y - d.y * e2.x) / det, t = (e1.x * d.y - e1.y * d.x) / det;
    u = q.u0 + (q.u1 - q.u0) * s;
    v = q.v1 + (q.v0 - q.v1) * t;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

class PitStopArt : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<tvo::runtime::HeadlessHost>();
        ASSERT_TRUE(host->isBooted());
        apptest::freshProcess();
        host->advance(9.0);
        tvo::UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
        iphoneLoading::requestNextScene(2);
        host->advance(3.1);
        for (int i = 0; i < 600 && !(game() && game()->bPitStarted); ++i) host->stepFrames(1);
        ASSERT_NE(game(), nullptr);
        ASSERT_TRUE(game()->bPitStarted) << "the car never parked";
    }
    void TearDown() override { host.reset(); }

    static iphoneInGame* game() { return tvo::runtime::StopBot::findPitStop(); }

    // Plays the right side up to the turn, and waits until the left side is laid out.
    void playRightSide() {
        tvo::runtime::StopBotOptions o;
        o.startStop = false;
        o.pourWhenReady = false;
        o.waitForEnd = false;
        tvo::runtime::StopBot bot(*host, o);
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0)) << bot.report().error;
        ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
        ASSERT_TRUE(bot.fitTire()) << bot.report().error;
        ASSERT_TRUE(bot.setGunMode(true)) << bot.report().error;
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0)) << bot.report().error;
        ASSERT_TRUE(bot.tapDropJack(false)) << bot.report().error;
        for (int i = 0; i < 600 && !game()->bLeftSide; ++i) host->stepFrames(1);
        ASSERT_TRUE(game()->bLeftSide);
        host->advance(2.5);  // the car has settled on its left side
    }

    // The quad the node drew this frame (visible or not: hidden nodes are drawn for the check).
    static const DrawQuad* quadOf(const tvo::Node* node) {
        for (const DrawQuad& q : tvo::Director::getInstance()->getDrawList().quads())
            if (q.node == node && q.kind == DrawQuad::Kind::Textured && q.texture) return &q;
        return nullptr;
    }

    // Every sprite of the running scene whose picture is `file`.
    static void collect(tvo::Node* node, const std::string& file, std::vector<tvo::Sprite*>& out) {
        if (auto* s = dynamic_cast<tvo::Sprite*>(node))
            if (s->getTexture() && baseName(s->getTexture()->getPath()) == file) out.push_back(s);
        for (tvo::Node* child : node->getChildren()) collect(child, file, out);
    }

    // The count of the picture's texels that land outside the window and are not transparent.
    static int drawnPastTheWindow(tvo::Sprite* sprite) {
        const bool wasVisible = sprite->isVisible();
        sprite->setVisible(true);
        tvo::Director::getInstance()->drawScene();
        const DrawQuad* q = quadOf(sprite);
        int drawn = q ? 0 : -1;
        if (q) {
            const tvo::Image* image = q->texture->getImage();
            tvo::Rect box = sprite->worldBoundingBox();
            for (float y = box.getMinY() + 0.25f; y < box.getMaxY(); y += 0.5f)
                for (float x = box.getMinX() + 0.25f; x < box.getMaxX(); x += 0.5f) {
                    if (x >= 0 && x <= 568 && y >= 0 && y <= 320) continue;
                    float u, v;
                    if (texelOf(*q, Vec2(x, y), u, v) && texelAt(*image, int(u), int(v)).a > 8) ++drawn;
                }
        }
        sprite->setVisible(wasVisible);
        tvo::Director::getInstance()->drawScene();
        return drawn;
    }

    // Checks that the rear half of the car shows the filler neck where the can's nozzle tip is
    // when the can pours: the tip sits at a fixed offset from the can's centre (from the can's
    // picture), and the can pours with its centre on the filler point.
    void expectFillerNeckUnderTheNozzle(const std::string& side) {
        SCOPED_TRACE(side + " side");
        iphonePitTasks* can = game()->findTask(kTaskGasCan);
        ASSERT_NE(can, nullptr);
        const assetgen::ManifestEntry& gas = packtest::entry("iphoneGas.png");
        const tvo::Size size = can->getContentSize();
        const Vec2 tipOffset(gas.paramFloat("tipx", 0) - size.width / 2, size.height / 2 - gas.paramFloat("tipy", 0));
        const Vec2 tip = game()->fillerPoint() + tipOffset;
        tvo::Director::getInstance()->drawScene();
        const DrawQuad* rear = quadOf(game()->carLayer->rearSprite);
        ASSERT_NE(rear, nullptr);
        const tvo::Image* image = rear->texture->getImage();
        ASSERT_NE(image, nullptr);
        // The neck's dark mouth covers the tip and the points around it (within 3 points).
        for (Vec2 d : {Vec2(0, 0), Vec2(3, 0), Vec2(-3, 0), Vec2(0, 3), Vec2(0, -3)}) {
            float u, v;
            ASSERT_TRUE(texelOf(*rear, tip + d, u, v)) << "the tip is off the rear picture";
            Texel t = texelAt(*image, int(u), int(v));
            EXPECT_EQ(t.a, 255) << "at " << (tip + d).x << "," << (tip + d).y;
            EXPECT_LT(t.r + t.g + t.b, 3 * 70) << "no neck at " << (tip + d).x << "," << (tip + d).y << " (" << t.r
                                                << "," << t.g << "," << t.b << ")";
        }
    }

    std::unique_ptr<tvo::runtime::HeadlessHost> host;
};

TEST_F(PitStopArt, ControlsAtTheWindowEdgesDrawNothingPastThem) {
    // The drop-jack button and the jack stand a few points past the right edge, the fuel gauge
    // and the countdown touch the top, the HUD strip the bottom: their art must stay inside.
    const char* controls[] = {"iphoneDropJackButton.png", "iphoneRightSideJack.png", "iphoneGasHud1.png",
                              "iphoneHud.png",            "iphoneAirGun.png",        "iphonePause.png",
                              "iphoneCountdown2.png"};
    for (const char* file : controls) {
        SCOPED_TRACE(file);
        std::vector<tvo::Sprite*> sprites;
        collect(tvo::Director::getInstance()->getRunningScene(), file, sprites);
        ASSERT_FALSE(sprites.empty()) << "not in the pit stop";
        for (tvo::Sprite* s : sprites) EXPECT_EQ(drawnPastTheWindow(s), 0);
    }
    playRightSide();
    SCOPED_TRACE("left side");
    std::vector<tvo::Sprite*> jacks;
    collect(tvo::Director::getInstance()->getRunningScene(), "iphoneLeftSideJack.png", jacks);
    ASSERT_FALSE(jacks.empty());
    for (tvo::Sprite* s : jacks) EXPECT_EQ(drawnPastTheWindow(s), 0);
}

TEST_F(PitStopArt, FillerNeckIsDrawnWhereTheNozzlePoursOnBothSides) {
    expectFillerNeckUnderTheNozzle("right");
    playRightSide();
    expectFillerNeckUnderTheNozzle("left");
}

}  // namespace
