#include <gtest/gtest.h>

#include "web/TouchIds.h"

namespace {

using tvo::Vec2;
using tvo::web::TouchIds;

TEST(TouchIds, FingersKeepTheirIdsWhileDownAndCountFromOneForAFreshGesture) {
    TouchIds ids;
    // Browser identifiers are arbitrary numbers; the game sees 1, 2, 3.
    EXPECT_EQ(ids.begin(907, {1, 1}), 1);
    EXPECT_EQ(ids.begin(12, {2, 2}), 2);
    EXPECT_EQ(ids.begin(907, {3, 3}), -1);  // a repeated start keeps the first
    EXPECT_EQ(ids.move(12, {4, 4}), 2);
    EXPECT_EQ(ids.move(5, {4, 4}), -1);  // never went down
    EXPECT_EQ(ids.end(907), 1);
    EXPECT_EQ(ids.end(907), -1);  // already up
    // A finger joining a gesture still under way takes the next id, not a freed one.
    EXPECT_EQ(ids.begin(44, {5, 5}), 3);
    EXPECT_EQ(ids.count(), 2u);
    EXPECT_EQ(ids.end(12), 2);
    EXPECT_EQ(ids.end(44), 3);
    EXPECT_EQ(ids.begin(1000, {6, 6}), 1);
    EXPECT_NE(ids.begin(1001, {6, 6}), TouchIds::kMouseId);
}

TEST(TouchIds, TakeAllHandsOverEveryFingerDownWithItsLastPosition) {
    TouchIds ids;
    ids.begin(1, {10, 10});
    ids.begin(2, {20, 20});
    ids.move(2, {25, 30});
    auto down = ids.takeAll();
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[2].id, 2);
    EXPECT_FLOAT_EQ(down[2].last.x, 25.f);
    EXPECT_FLOAT_EQ(down[2].last.y, 30.f);
    EXPECT_EQ(ids.count(), 0u);
    EXPECT_EQ(ids.end(1), -1);  // cancelled fingers are forgotten
    EXPECT_EQ(ids.begin(3, {0, 0}), 1);
}

}  // namespace
