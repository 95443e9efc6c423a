// Played frames advance the game in whole 1/60 s steps, as the driver does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "desktop/DesktopApp.h"
#include "engine/Director.h"
#include "engine/FrameClock.h"
#include "support/TempDir.h"

using tvo::FrameClock;
using tvo::desktop::DesktopApp;

namespace {
// Frame times below are written as multiples of the clock's own step, so the expected counts can
// be checked by eye.
constexpr double kStep = FrameClock::kStep;
}

TEST(FrameClock, MeasuredTimeBecomesWholeStepsCappedPerFrame) {
    struct Case {
        const char* what;
        std::vector<double> elapsed;  // one entry per window frame
        std::vector<int> steps;       // steps run in each of them
    };
    // NaN compares false with every number, so a test such as elapsed <= 0 alone would let it into
    // the running sum.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the slow-frame row 2.5 steps run as two, and the half left over joins the next half to
    // make one. The 3.0 s stall is worth 180 steps; the 0 and 1 after it show that nothing above
    // the cap was kept.
    const Case cases[] = {
        {"one step per 60 Hz frame", {kStep, kStep, kStep}, {1, 1, 1}},
        {"half steps wait for the next frame", {kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0}},
        {"a slow frame catches up whole steps", {2.5 * kStep, kStep / 2}, {2, 1}},
        {"a timer a hair short still makes a step", {kStep * (1 - 1e-9), kStep * (1 - 1e-9)}, {1, 1}},
        {"a stall runs at most the cap and is then forgotten",
         {3.0, kStep / 2, kStep / 2},
         {FrameClock::kMaxStepsPerFrame, 0, 1}},
        {"no time, time backwards or no number runs nothing", {0, -1.0, nan, kStep}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock;
        std::vector<int> steps;
        for (double e : c.elapsed) steps.push_back(clock.advance(e));
        EXPECT_EQ(steps, c.steps);
        // Holds for the hair-short row too: a step granted slightly early must not leave a
        // negative remainder.
        EXPECT_GE(clock.pending(), 0.0);
        EXPECT_LT(clock.pending(), kStep);
    }
    // A 144 Hz display: one second of frames is 60 steps.
    FrameClock clock;
    int total = 0;
    // Each frame is worth 60/144, about 0.417 of a step. The sum of 144 rounded fractions may end
    // a hair under 60, so the last step relies on the clock's tolerance.
    for (int i = 0; i < 144; ++i) total += clock.advance(1.0 / 144);
    EXPECT_EQ(total, 60);
}

TEST(FrameClock, AWindowFrameStepsTheDirectorByWholeSteps) {
    TempDir assets, data;
    tvo::desktop::Options o;
    o.offscreen = true;
    o.engineDemo = true;
    o.assetsDir = assets.str();
    o.dataDir = data.str();
    DesktopApp app;
    std::string error;
    ASSERT_TRUE(app.start(o, "", error)) << error;
    tvo::Director* director = tvo::Director::getInstance();
    // Baselines, so frames already run during start do not count in the comparisons below.
    const uint64_t frames = director->getFrameCount();
    const double time = director->getTotalTime();

    EXPECT_EQ(app.frame(2.5 * kStep), 2);  // a slow frame: two steps, half a step waits
    EXPECT_EQ(director->getFrameCount(), frames + 2);
    EXPECT_NEAR(director->getTotalTime() - time, 2 * kStep, 1e-9);
    EXPECT_EQ(app.frame(kStep / 2), 1);  // the waiting half makes the third
    EXPECT_EQ(app.frame(10.0), FrameClock::kMaxStepsPerFrame);
    EXPECT_EQ(director->getFrameCount(), frames + 3 + FrameClock::kMaxStepsPerFrame);
    // 2 + 1 + the cap: of the 10 s frame only the capped steps enter simulated time.
    EXPECT_NEAR(app.simulatedTime(), (3 + FrameClock::kMaxStepsPerFrame) * kStep, 1e-9);
    app.shutdown();
}
