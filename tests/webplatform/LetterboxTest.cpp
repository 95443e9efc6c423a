#include <gtest/gtest.h>

#include "web/Letterbox.h"

namespace {

using tvo::Size;
using tvo::Vec2;
using tvo::web::Letterbox;

struct Fit {
    Size surface;
    float left, top, width, height;
};

TEST(Letterbox, KeepsTheDesignShapeCentredInAnySurface) {
    const Fit cases[] = {
        {{1136, 640}, 0, 0, 1136, 640},      // the design's own shape at content scale 2
        {{568, 320}, 0, 0, 568, 320},        // scale 1
        {{1920, 1080}, 1, 0, 1917, 1080},    // 16:9 is a hair narrower than 568:320: thin side bars
        {{800, 800}, 0, 174, 800, 451},      // square: bars above and below
        {{2400, 640}, 632, 0, 1136, 640},    // very wide: bars left and right
        {{2340, 1080}, 211, 0, 1917, 1080},  // a phone held across
    };
    for (const Fit& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surface.width << "x" << c.surface.height);
        Letterbox fit(Size(568, 320), c.surface);
        EXPECT_FLOAT_EQ(fit.left(), c.left);
        EXPECT_FLOAT_EQ(fit.top(), c.top);
        EXPECT_FLOAT_EQ(fit.width(), c.width);
        EXPECT_FLOAT_EQ(fit.height(), c.height);
        // Design corners land on the area's corners (y up in design, down in pixels).
        Vec2 bottomLeft = fit.designToSurface({0, 0});
        Vec2 topRight = fit.designToSurface({568, 320});
        EXPECT_FLOAT_EQ(bottomLeft.x, c.left);
        EXPECT_FLOAT_EQ(bottomLeft.y, c.top + c.height);
        EXPECT_FLOAT_EQ(topRight.x, c.left + c.width);
        EXPECT_FLOAT_EQ(topRight.y, c.top);
        // Pointer positions come back to the same design point.
        for (Vec2 p : {Vec2(0, 0), Vec2(284, 160), Vec2(567, 1), Vec2(13.5f, 300.25f)}) {
            Vec2 back = fit.surfaceToDesign(fit.designToSurface(p));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
    }
}

TEST(Letterbox, BarsAreOutsideTheGameAndAnEmptySurfaceMapsNothing) {
    Letterbox fit(Size(568, 320), Size(2400, 640));
    EXPECT_FALSE(fit.contains({10, 300}));
    EXPECT_TRUE(fit.contains({1200, 300}));
    // A finger in the left bar is left of the design area, not clamped onto it.
    EXPECT_LT(fit.surfaceToDesign({10, 300}).x, 0.f);

    Letterbox empty(Size(568, 320), Size(0, 0));
    EXPECT_FLOAT_EQ(empty.width(), 0.f);
    Vec2 p = empty.surfaceToDesign({5, 5});
    EXPECT_FLOAT_EQ(p.x, 0.f);
    EXPECT_FLOAT_EQ(p.y, 0.f);
}

}  // namespace
