// The proof's codec: what it writes reads back bit for bit, and any other bytes give an error.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "proof/ProofCodec.h"

using namespace tvo::proof;

namespace {

// Checks the proof codec from both sides. The helpers build one round that mixes touches, markers
// and awkward numbers; it is encoded, decoded and encoded again, and both the structure and the
// bytes must match. The same round, cut, extended or altered, then serves with handwritten byte
// strings to show that decode names the problem and leaves an empty proof behind. The last test
// covers points that are not finite and the base64 layer under encodeText and decodeText.
Event touch(uint32_t frame, EventType type, int finger, float x, float y, bool sameCall = false) {
    Event e;
    e.frame = frame;
    e.type = type;
    e.finger = finger;
    e.at = {x, y};
    e.sameCall = sameCall;
    return e;
}

Event marker(uint32_t frame, EventType type) {
    Event e;
    e.frame = frame;
    e.type = type;
    return e;
}

// Events are listed in frame order, and sameCall marks a touch that shares its frame with the one
// before it. The values lie at edges on purpose: 4000000000 does not fit a signed 32-bit integer,
// finger -7 is negative, and 567.984375 is exactly 567 + 63/64.
Proof sampleRound() {
    Proof p;
    p.header.rules = 1;
    p.header.kind = Kind::Round;
    p.header.player = "alice";
    p.header.gameId = "VUZORUABCD";
    p.header.round = 2;
    p.header.car = 17;
    p.header.troubleMaker = 3;
    p.header.troubleMakerRound = 2;
    p.header.draws = {7, 4000000000u};
    p.events.push_back(touch(1, EventType::Began, 1, 100.5f, 20.25f));
    p.events.push_back(touch(1, EventType::Began, 2, 300, 160, true));
    Event moved = touch(30, EventType::Moved, 1, 101.0f / 3.0f, -12.0f);  // off the grid: raw bits
    moved.hasPrevious = true;
    moved.previous = {99.75f, 20.25f};
    p.events.push_back(moved);
    p.events.push_back(touch(30, EventType::Moved, 2, -0.0f, 1e-7f, true));
    p.events.push_back(marker(31, EventType::Pause));
    p.events.push_back(marker(5000, EventType::Continue));
    p.events.push_back(touch(5012, EventType::Ended, 1, 0, 0));
    p.events.push_back(touch(5013, EventType::Cancelled, -7, 567.984375f, 319.5f));
    p.events.push_back(marker(100000, EventType::Quit));
    return p;
}

}  // namespace

TEST(ProofCodec, WhatIsWrittenReadsBackBitForBit) {
    Proof stop;
    stop.header.rules = 1;
    stop.header.kind = Kind::Stop;
    stop.header.troubleMaker = 1;  // a single-player stop meets what was armed
    for (const Proof& p : {sampleRound(), stop, Proof{}}) {
        Proof back;
        std::string error;
        ASSERT_TRUE(decodeText(encodeText(p), back, error)) << error;
        EXPECT_TRUE(back == p);
        // Comparing the bytes too catches what float equality cannot: -0.0f == 0.0f is true, so a
        // lost sign would slip past a plain comparison of values.
        EXPECT_EQ(encode(back), encode(p));
    }
}

TEST(ProofCodec, BadBytesGiveAnErrorNotAProof) {
    const std::string good = encode(sampleRound());
    std::string badVersion = good;
    // Byte 3 follows the letters TVP and holds the format number, which the expected message
    // repeats as 9.
    badVersion[3] = 9;
    std::string trailing = good + "x";
    std::string badType = good;
    struct Case {
        std::string bytes;
        const char* expected;
    };
    // Literals that contain zero bytes carry an explicit length, because std::string would
    // otherwise stop at the first zero. Change the length whenever the literal changes.
    const Case cases[] = {
        {"", "not a pit stop proof"},
        {"TVQ\x01", "not a pit stop proof"},
        {badVersion, "proof format 9 is not known"},
        {good.substr(0, good.size() - 1), "ends early"},
        {good.substr(0, 12), "ends early"},
        {trailing, "bytes follow the last event"},
        // Header of a stop that names a round.
        {std::string("TVP\x01\x01\x02\x00\x00\x02", 9) + std::string(6, '\0'), "names a game or a round"},
        // A kind of 0, a count of events far beyond the bytes, a number that does not end.
        {std::string("TVP\x01\x01\x00", 6) + std::string(8, '\0'), "the kind is out of range"},
        {std::string("TVP\x01\x01\x02\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\x01", 17), "ends early"},
        {std::string("TVP\x01\x01\x02\x00\x00\x00\x00\x00\x00\x00\x07\x00", 15), "the grid is out of range"},
        {std::string("TVP\x01", 4) + std::string(12, '\xff'), "too large"},
    };
    for (const Case& c : cases) {
        // Starts out full, so the comparison with Proof{} below proves that decode cleared it.
        Proof out = sampleRound();
        std::string error;
        EXPECT_FALSE(decode(c.bytes, out, error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "wanted '" << c.expected << "', got '" << error << "'";
        EXPECT_TRUE(out == Proof{}) << "a refused proof leaves no half-read result";
    }
}

TEST(ProofCodec, NonFiniteTouchesAndBadTextAreRefused) {
    Proof p = sampleRound();
    p.events[0].at.x = std::numeric_limits<float>::quiet_NaN();
    Proof out;
    std::string error;
    // encode writes the NaN without complaint; the refusal comes from decode.
    EXPECT_FALSE(decode(encode(p), out, error));
    EXPECT_NE(error.find("no finite point"), std::string::npos) << error;

    // QR== has the shape of one encoded byte, but its unused low bits are not zero; the regular
    // spelling of that byte, the letter A, is QQ==.
    for (const char* text : {"A", "AB=C", "====", "QQ=", "QR==", "TVA!", "QUJD\n"}) {
        EXPECT_FALSE(decodeText(text, out, error)) << text;
    }
    std::string bytes;
    // Lengths 0 to 3 go through each padding case, and the last string adds a zero byte and bytes
    // above 127.
    for (const std::string& s :
         {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x80", 3)}) {
        ASSERT_TRUE(fromBase64(toBase64(s), bytes));
        EXPECT_EQ(bytes, s);
    }
    EXPECT_EQ(toBase64("ab"), "YWI=");
}
