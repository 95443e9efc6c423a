// The generations of the nonce tables: a nonce taken at any moment, with any time stamp of the window,
// stays in a table that is not emptied before its expiry, and every later request that carries it
// within its window (with whatever time stamp) checks that table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/NonceGuard.h"

namespace {

using svc::NonceGuard;

TEST(NonceGuard, ATakenNonceIsCheckedUntilItExpiresAndItsTableIsNotEmptiedBefore) {
    const int64_t window = 300, start = 1790000000;
    const std::string hex = "00112233445566778899aabbccddeeff";
    long checks = 0;
    // Two full rounds of the three tables, at odd steps so that every offset into a generation is met.
    for (int64_t now = start; now < start + 2 * NonceGuard::kSlots * NonceGuard::kGenerationSeconds; now += 37) {
        for (int64_t stamp = now - window; stamp <= now + window; stamp += 41) {
            NonceGuard::Key taken;
            ASSERT_TRUE(NonceGuard::keyOf(hex, stamp + window, now, taken));
            for (int64_t later = now; later <= stamp + window; later += 29) {
                ASSERT_FALSE(NonceGuard::mayEmpty(later) && NonceGuard::expiredSlot(later) == taken.own)
                    << "taken at " << now << " stamped " << stamp << ", its table emptied at " << later;
                for (int64_t again = later - window; again <= later + window; again += 41) {
                    NonceGuard::Key replay;
                    ASSERT_TRUE(NonceGuard::keyOf(hex, again + window, later, replay));
                    ASSERT_TRUE(replay.own == taken.own || replay.other == taken.own)
                        << "taken at " << now << " stamped " << stamp << ", sent again at " << later << " stamped "
                        << again;
                    ++checks;
                }
            }
        }
    }
    EXPECT_GT(checks, 100000);
}

TEST(NonceGuard, KeysAreTheSixteenBytesOfTheHexDigits) {
    NonceGuard::Key key;
    ASSERT_TRUE(NonceGuard::keyOf("00112233445566778899AABBCCDDEEFF", 1000, 900, key));
    EXPECT_EQ(key.bytes[0], 0x00);
    EXPECT_EQ(key.bytes[15], 0xff);
    EXPECT_EQ(key.literal, "\\x00112233445566778899aabbccddeeff");
    for (const char* bad : {"", "0011", "00112233445566778899aabbccddeefg", "00112233445566778899aabbccddeeff00"})
        EXPECT_FALSE(NonceGuard::keyOf(bad, 1000, 900, key)) << bad;
}

}  // namespace
