// The pit stop's pictures against the places the game gives them: what the player must reach is
// drawn where the game reacts, and controls the game sets at the window's edges show whole.
// Positions come from the running game (headless), pixels from the generated pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "PackFixture.h"
#include "engine/Director.h"
#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "support/StopFixture.h"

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

class PitStopArt : public StopFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StopFixture::SetUp());
        ASSERT_NE(requestStop(), nullptr);
        ASSERT_NO_FATAL_FAILURE(parkCar());
    }

    // Plays the right side up to the turn, and waits until the left side is laid out.
    void playRightSide() {
        tvo::runtime::StopBot bot(*host, stepByStep());
        ASSERT_NO_FATAL_FAILURE(workSide(bot));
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
            EXPECT_LT(t.r + t.g + t.b, 3 * 70)
                << "no neck at " << (tip + d).x << "," << (tip + d).y << " (" << t.r << "," << t.g << "," << t.b << ")";
        }
    }

    // Where the nozzle tip is when the can pours: the middle of the filler cap the car shows.
    Vec2 fillerCap() {
        const assetgen::ManifestEntry& gas = packtest::entry("iphoneGas.png");
        const tvo::Size size = game()->findTask(kTaskGasCan)->getContentSize();
        return game()->fillerPoint() +
               Vec2(gas.paramFloat("tipx", 0) - size.width / 2, size.height / 2 - gas.paramFloat("tipy", 0));
    }

    // A newcomer's pour: the finger somewhere on the can's part in view, one straight drag that
    // brings the nozzle to the cap the player sees, missing it by `miss`, then the finger lifts.
    bool pourAimingAtTheCap(Vec2 miss) {
        iphonePitTasks* can = game()->findTask(kTaskGasCan);
        const tvo::Rect box = can->boundingBox();
        const Vec2 grab(box.getMidX() + 12, box.getMinY() + 20);
        host->touchDown(42, grab);
        host->stepFrames(1);
        const Vec2 path = game()->fillerPoint() + miss - can->getPosition();
        for (int i = 1; i <= 20 && !game()->bPouring; ++i) {
            host->touchMove(42, grab + path * (static_cast<float>(i) / 20.0f));
            host->stepFrames(1);
        }
        host->touchUp(42, grab + path);
        host->stepFrames(1);
        return game()->bPouring;
    }

    // A first-time player's pour: the finger on the middle of the can's part in view, then one
    // straight drag toward the place the outline shows. True when the can pours; `highest` is the
    // highest point the finger had to reach.
    bool pourFromTheMiddleOfTheCan(float& highest) {
        iphonePitTasks* can = game()->findTask(kTaskGasCan);
        const tvo::Rect box = can->boundingBox();
        const Vec2 grab(box.getMidX(), (box.getMinY() + game()->winSize.height) * 0.5f);
        host->touchDown(41, grab);
        host->stepFrames(1);
        const Vec2 path = game()->fillerPoint() - can->getPosition();
        highest = grab.y;
        for (int i = 1; i <= 30 && !game()->bPouring; ++i) {
            const Vec2 finger = grab + path * (static_cast<float>(i) / 30.0f);
            highest = std::max(highest, finger.y);
            host->touchMove(41, finger);
            host->stepFrames(1);
        }
        host->touchUp(41, grab + path);
        host->stepFrames(1);
        return game()->bPouring;
    }
};

TEST_F(PitStopArt, ControlsAtTheWindowEdgesDrawNothingPastThem) {
    // The drop-jack button and the jack stand a few points past the right edge, the jack's pump
    // body touches it, the fuel gauge and the countdown (showing GO! once the car has parked)
    // touch the top, the HUD strip the bottom: their art must stay inside.
    const char* controls[] = {"iphoneDropJackButton.png", "iphoneRightSideJack.png",
                              "iphoneGasHud1.png",        "iphoneHud.png",
                              "iphoneAirGun.png",         "iphonePause.png",
                              "iphoneCountdownGo.png",    "iphoneJackBase.png"};
    for (const char* file : controls) {
        SCOPED_TRACE(file);
        std::vector<tvo::Sprite*> sprites;
        collect(tvo::Director::getInstance()->getRunningScene(), file, sprites);
        ASSERT_FALSE(sprites.empty()) << "not in the pit stop";
        for (tvo::Sprite* s : sprites) EXPECT_EQ(drawnPastTheWindow(s), 0);
    }
    playRightSide();
    SCOPED_TRACE("left side");
    for (const char* file : {"iphoneLeftSideJack.png", "iphoneJackBase.png"}) {
        SCOPED_TRACE(file);
        std::vector<tvo::Sprite*> sprites;
        collect(tvo::Director::getInstance()->getRunningScene(), file, sprites);
        ASSERT_FALSE(sprites.empty());
        for (tvo::Sprite* s : sprites) EXPECT_EQ(drawnPastTheWindow(s), 0);
    }
}

TEST_F(PitStopArt, FillerNeckIsDrawnWhereTheNozzlePoursOnBothSides) {
    expectFillerNeckUnderTheNozzle("right");
    playRightSide();
    expectFillerNeckUnderTheNozzle("left");
}

TEST_F(PitStopArt, AFingerOnTheMiddleOfTheCanPoursWithoutLeavingTheWindow) {
    // The can pours partly above the window's top edge; a finger keeps a few points inside it.
    const float reach = game()->winSize.height - 4;
    float highest = 0;
    EXPECT_TRUE(pourFromTheMiddleOfTheCan(highest)) << "right side";
    EXPECT_LE(highest, reach) << "right side";
    host->advance(5.2);
    playRightSide();
    EXPECT_TRUE(pourFromTheMiddleOfTheCan(highest)) << "left side";
    EXPECT_LE(highest, reach) << "left side";
}

TEST_F(PitStopArt, TheFullPercentageFitsBetweenTheTrackAndTheWindowEdge) {
    iphoneHudLayer* hud = game()->hudLayer;
    hud->percentLabel->setString("100%");
    const tvo::Rect label = hud->percentLabel->boundingBox();
    EXPECT_GE(label.getMinX(), hud->gasEmpty->boundingBox().getMaxX()) << "the text runs over the track";
    EXPECT_LE(label.getMaxX(), game()->winSize.width);
    EXPECT_GE(label.getMinY(), hud->gasHud->boundingBox().getMinY());
    EXPECT_LE(label.getMaxY(), hud->gasHud->boundingBox().getMaxY());
}

TEST_F(PitStopArt, TheJackHandleStaysAboveTheHudAndTheLiftedCarStandsOnTheJack) {
    iphonePitTasks* jack = game()->findTask(kTaskJack);
    tvo::Sprite* base = game()->jackBase;
    tvo::Sprite* post = game()->jackSaddle;
    ASSERT_TRUE(base->isVisible());
    // Pumped all the way down: whatever of the handle shows below the pump body's top is inside
    // the pump body's box (the body is drawn over it), and nothing reaches into the HUD.
    jack->setPositionY(game()->winSize.height * 0.5f - 50);
    tvo::Director::getInstance()->drawScene();
    const DrawQuad* q = quadOf(jack);
    ASSERT_NE(q, nullptr);
    const tvo::Rect handle = jack->boundingBox(), body = base->boundingBox();
    float lowest = handle.getMaxY();
    for (float y = handle.getMinY() + 0.25f; y < handle.getMaxY(); y += 0.5f)
        for (float x = handle.getMinX() + 0.25f; x < handle.getMaxX(); x += 1.0f) {
            float u, v;
            if (texelOf(*q, Vec2(x, y), u, v) && texelAt(*q->texture->getImage(), int(u), int(v)).a > 8)
                lowest = std::min(lowest, y);
        }
    EXPECT_GE(lowest, body.getMinY() + 2) << "the handle shows below its pump body";
    EXPECT_GE(body.getMinY(), 48.0f) << "the pump body stands on the HUD";
    jack->setPositionY(jack->homePos.y);

    // The post's pad meets the car's sill at rest and when the car is fully up.
    tvo::runtime::StopBotOptions o;
    o.startStop = false;
    o.pourWhenReady = false;
    o.waitForEnd = false;
    tvo::runtime::StopBot bot(*host, o);
    iphoneCarLayer* car = game()->carLayer;
    auto sill = [car] {
        return car->rearSprite->getPositionY() - car->rearSprite->getContentSize().height * 0.5f + 40.0f;
    };
    EXPECT_NEAR(post->boundingBox().getMaxY(), sill(), 0.5f) << "at rest";
    ASSERT_TRUE(bot.pumpJack()) << bot.report().error;
    host->stepFrames(1);
    EXPECT_NEAR(car->getLiftValueOfCar(), iphoneCarLayer::kFullLift, 1e-3);
    EXPECT_NEAR(post->boundingBox().getMaxY(), sill(), 0.5f) << "lifted";
    EXPECT_GT(post->boundingBox().getMinY(), body.getMinY()) << "the post's foot shows below the pump body";
    EXPECT_LT(post->boundingBox().getMinY(), body.getMaxY()) << "the post stands free of its pump body";
}

}  // namespace

// A newcomer brings the nozzle to the cap by eye and misses it by up to 12 points in some
// direction: the can still pours on the first try, on both sides, with the car down or lifted.
struct NewcomerPourCase {
    bool leftSide, lifted;
    Vec2 miss;
};

class NewcomerPour : public PitStopArt, public testing::WithParamInterface<NewcomerPourCase> {};

TEST_P(NewcomerPour, PoursOnTheFirstTry) {
    const NewcomerPourCase& c = GetParam();
    if (c.leftSide) {
        ASSERT_NO_FATAL_FAILURE(playRightSide());
    }
    if (c.lifted) {
        tvo::runtime::StopBot bot(*host, stepByStep());
        ASSERT_TRUE(bot.setGunMode(false));
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
        ASSERT_TRUE(bot.pumpJack());
        ASSERT_GT(game()->carLayer->getLiftValueOfCar(), 20);
    }
    EXPECT_TRUE(pourAimingAtTheCap(c.miss));
}

INSTANTIATE_TEST_SUITE_P(
    Aims, NewcomerPour,
    testing::Values(NewcomerPourCase{false, false, {12, 0}}, NewcomerPourCase{false, false, {0, -12}},
                    NewcomerPourCase{false, true, {-12, 0}}, NewcomerPourCase{false, true, {8.5f, 8.5f}},
                    NewcomerPourCase{true, false, {-8.5f, -8.5f}}, NewcomerPourCase{true, false, {0, 12}},
                    NewcomerPourCase{true, true, {12, 0}}, NewcomerPourCase{true, true, {-8.5f, 8.5f}}));

// What the player must reach stays in the window and clear of the heads-up display: the filler
// cap (with its ring) on both sides, with the car down and fully lifted; and a carried can and
// its outline are drawn over the fuel gauge, never under it.
TEST_F(PitStopArt, TheFillerCapStaysInViewAndTheCanIsDrawnOverTheGauge) {
    constexpr float kCapRing = 14;
    auto expectCapClear = [&](const char* where) {
        SCOPED_TRACE(where);
        const Vec2 cap = fillerCap();
        const tvo::Size win = game()->winSize;
        EXPECT_GE(cap.x - kCapRing, 0);
        EXPECT_LE(cap.x + kCapRing, win.width);
        EXPECT_LE(cap.y + kCapRing, win.height);
        const tvo::Rect gauge = game()->hudLayer->gasHud->worldBoundingBox();
        const bool underGauge = cap.x + kCapRing > gauge.getMinX() && cap.x - kCapRing < gauge.getMaxX() &&
                                cap.y + kCapRing > gauge.getMinY();
        EXPECT_FALSE(underGauge) << "cap at " << cap.x << "," << cap.y << ", gauge from " << gauge.getMinX() << ","
                                 << gauge.getMinY();
    };
    auto expectDrawnOverTheGauge = [&] {
        tvo::Director::getInstance()->drawScene();
        const auto& quads = tvo::Director::getInstance()->getDrawList().quads();
        auto indexOf = [&](const tvo::Node* node) {
            for (size_t i = 0; i < quads.size(); ++i)
                if (quads[i].node == node) return static_cast<long>(i);
            return -1L;
        };
        const long gauge = indexOf(game()->hudLayer->gasHud);
        ASSERT_GE(gauge, 0);
        EXPECT_GT(indexOf(game()->findTask(kTaskGasCan)), gauge) << "the can";
        EXPECT_GT(indexOf(game()->gasTarget), gauge) << "the outline";
    };
    auto lift = [&] {
        tvo::runtime::StopBot bot(*host, stepByStep());
        ASSERT_TRUE(bot.setGunMode(false));
        ASSERT_TRUE(bot.loosenOrTightenNuts(false, 0));
        ASSERT_TRUE(bot.pumpJack());
    };
    expectCapClear("right side, car down");
    expectDrawnOverTheGauge();
    lift();
    expectCapClear("right side, car lifted");
    {
        tvo::runtime::StopBot bot(*host, stepByStep());
        ASSERT_TRUE(bot.fitTire());
        ASSERT_TRUE(bot.setGunMode(true));
        ASSERT_TRUE(bot.loosenOrTightenNuts(true, 0));
        ASSERT_TRUE(bot.tapDropJack(false));
        for (int i = 0; i < 600 && !game()->bLeftSide; ++i) host->stepFrames(1);
        ASSERT_TRUE(game()->bLeftSide);
        host->advance(2.5);
    }
    expectCapClear("left side, car down");
    lift();
    expectCapClear("left side, car lifted");
    expectDrawnOverTheGauge();
}
