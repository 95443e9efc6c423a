// ZUV_SharedClass helpers: time text, distance test, touch rectangles, car unlocking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "AppTestSupport.h"
#include "engine/Node.h"

namespace {

// Minutes are written without padding, seconds with two digits and milliseconds with three. Below
// one minute two spaces stand where "0:" would be, which keeps the width equal to that of a
// one-digit minute.
TEST(ConvertToTime, WritesMinutesOrTwoSpacesAndTruncatesMilliseconds) {
    struct Case {
        float t;
        const char* text;
    };
    // Truncation works on the stored float: 1.005f is held as about 1.004999995, hence 01.004. It
    // also keeps 59.9999 at 59.999 instead of carrying into the minutes.
    const Case cases[] = {
        {12.5f, "  12.500"},
        {75.25f, "1:15.250"},
        {0.0f, "  00.000"},
        {59.9999f, "  59.999"},
        {60.0f, "1:00.000"},
        {600.0f, "10:00.000"},
        {1.005f, "  01.004"},
        {299.999f, "4:59.998"},
        // Stored just below a millisecond step: truncated, not rounded up to it.
        {0.005f, "  00.004"},
        {12.158f, "  12.157"},
        {60.632f, "1:00.631"},
    };
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    for (const Case& c : cases) {
        char buffer[16];
        // Filled with a non-zero byte so that a missing terminator shows up instead of being
        // hidden by a zero that happened to be there.
        std::memset(buffer, 'x', sizeof buffer);
        const int n = shared->convertToTime(buffer, c.t);
        EXPECT_STREQ(buffer, c.text) << c.t;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.t;
    }
}

TEST(ConvertToTime, AnEmptySlotStaysInsideTheBuffer) {
    char buffer[16];
    const int n = ZUV_SharedClass::sharedInstance()->convertToTime(buffer, std::numeric_limits<float>::infinity());
    // The returned length leaves out the terminator, so at most 15 fits in 16 bytes.
    EXPECT_LT(n, 16);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(n));
}

TEST(SharedGeometry, DistanceIsStrictAndRectsAreCentredOnThePosition) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // The points are exactly 5 apart (3-4-5 triangle), so a limit of 5 fails and 5.001 passes.
    EXPECT_FALSE(shared->isDistanceBetweenPoint({0, 0}, {3, 4}, 5.0f));
    EXPECT_TRUE(shared->isDistanceBetweenPoint({0, 0}, {3, 4}, 5.001f));
    EXPECT_TRUE(shared->isDistanceBetweenPoint({-1, -1}, {-1, -1}, 0.1f));

    tvo::Node* node = tvo::Node::create();
    node->setContentSize(tvo::Size(40, 20));
    node->setPosition(tvo::Vec2(100, 50));
    node->setScale(3.0f);                   // the node's own scale is not used
    node->setAnchorPoint(tvo::Vec2(0, 0));  // nor its anchor
    EXPECT_EQ(shared->getRect(node), tvo::Rect(80, 40, 40, 20));
    // The size is scaled first, 40x20 to 60x30, and then centred: 100 - 30 = 70 and 50 - 15 = 35.
    EXPECT_EQ(shared->getRectWithScale(node, 1.5f), tvo::Rect(70, 35, 60, 30));
    // No host runs frames in this test, so the pool holding the node is drained by hand.
    tvo::AutoreleasePool::current().drain();
}

class CarUnlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::freshProcess();
        ZUV_SharedClass::sharedInstance()->loadValuesFromSaveFile();
    }
    void TearDown() override { apptest::freshProcess(); }
    // As a member it exists before SetUp() loads the record and outlives TearDown().
    apptest::TempWritableDir dir;
};

TEST_F(CarUnlockTest, UnlockingTwiceListsTheCarOnceAndTheFirstCarBecomesTheChosenOne) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    EXPECT_TRUE(shared->unlockCarNumber(3));
    EXPECT_FALSE(shared->unlockCarNumber(3));
    EXPECT_TRUE(shared->unlockCarNumber(5));
    EXPECT_EQ(shared->nCarType, 3) << "only the first unlock chooses the car";
    EXPECT_EQ(shared->maUnlockedcars[0], 3);
    EXPECT_EQ(shared->maUnlockedcars[1], 5);
    // Lists fill from index 0, and 0 marks a free slot.
    EXPECT_EQ(shared->maUnlockedcars[2], 0);
    EXPECT_EQ(shared->maNewCars[0], 3);
    EXPECT_EQ(shared->maNewCars[1], 5);
    EXPECT_EQ(shared->maNewCars[2], 0);

    // Marking as new saved the lists: a new process sees them.
    apptest::freshProcess();
    shared->loadValuesFromSaveFile();
    EXPECT_EQ(shared->maUnlockedcars[1], 5);
    EXPECT_EQ(shared->maNewCars[1], 5);
}

TEST_F(CarUnlockTest, FullListsChangeNothing) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // Each unlock also marks the car as new, so this fills all 50 slots of both lists.
    for (int car = 1; car <= 50; ++car) ASSERT_TRUE(shared->unlockCarNumber(car)) << car;
    EXPECT_FALSE(shared->unlockCarNumber(51));
    EXPECT_EQ(std::count(std::begin(shared->maUnlockedcars), std::end(shared->maUnlockedcars), 51), 0);
    shared->addAsNewCar(52);
    EXPECT_EQ(std::count(std::begin(shared->maNewCars), std::end(shared->maNewCars), 52), 0);
    // The last entry is still car 50: a full list drops the newcomer and overwrites nothing.
    EXPECT_EQ(shared->maNewCars[49], 50);
}

TEST_F(CarUnlockTest, AddAsNewCarIgnoresACarAlreadyMarked) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->addAsNewCar(7);
    shared->addAsNewCar(7);
    EXPECT_EQ(shared->maNewCars[0], 7);
    EXPECT_EQ(shared->maNewCars[1], 0);
    EXPECT_EQ(shared->maUnlockedcars[0], 0) << "marking as new does not unlock";
}

}  // namespace
