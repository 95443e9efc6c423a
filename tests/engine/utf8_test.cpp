// The one UTF-8 decoder: well-formed text decodes, everything else becomes U+FFFD.
#include <gtest/gtest.h>

#include "engine/Utf8.h"

namespace {

using tvo::utf8::decode;

// Each row pairs raw bytes with the expected code points; E2 82 AC, for example, is 0x2000 + 0x80
// + 0x2C = 0x20AC. The number of replacements is part of the contract: an encoded surrogate gives
// one for its three bytes, while the cut E2 82 gives two.
TEST(Utf8, OnlyWellFormedSequencesDecode) {
    const uint32_t R = tvo::utf8::kReplacement;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x8F\x81", {0x1F3C1}},
        {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong two", "\xC0\x82", {R}},
        {"overlong three", "\xE0\x80\xAF", {R}},
        {"overlong four", "\xF0\x80\x80\xAF", {R}},
        {"surrogate", "\xED\xA0\x80", {R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R}},
        {"lone continuation",
         "\x80"
         "a",
         {R, 'a'}},
        {"cut sequence", "\xE2\x82", {R, R}},
        {"bad continuation",
         "\xC3"
         "A",
         {R, 'A'}},
        {"invalid lead", "\xFF\xFE", {R, R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes), c.expected);
        // length() must count replacements as characters too, or it would disagree with decode()
        // on malformed text.
        EXPECT_EQ(tvo::utf8::length(c.bytes), c.expected.size());
    }
}

TEST(Utf8, AppendWritesWhatDecodeReads) {
    for (uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F3C1u, 0x10FFFFu}) {
        std::string text;
        tvo::utf8::append(text, cp);
        EXPECT_EQ(decode(text), std::vector<uint32_t>{cp});
    }
    std::string bad;
    // A surrogate and the first value past U+10FFFF: append writes the replacement character for
    // both, so its output stays well-formed.
    tvo::utf8::append(bad, 0xD800);
    tvo::utf8::append(bad, 0x110000);
    EXPECT_EQ(decode(bad), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

// The text holds characters of one, two and three bytes, so a cut counted in bytes would split
// one.
TEST(Utf8, PrefixAndDropLastCountCharactersNotBytes) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(tvo::utf8::prefix(text, 2), "a\xC3\xA9");
    EXPECT_EQ(tvo::utf8::dropLast(text), "a\xC3\xA9");
    EXPECT_EQ(tvo::utf8::dropLast(""), "");
}

}  // namespace
