// Bitmap-font (.fnt text format) and XML plist parsing, and TTF measuring with the system font.
#include <gtest/gtest.h>

#include "engine/BMFont.h"
#include "engine/FileUtils.h"
#include "engine/FontResolver.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "support/TempDir.h"

using tvo::BMFontConfig;
using tvo::PlistValue;

namespace {

// Checks the bitmap-font parser and its page cache, the XML plist parser, and the resolver that
// turns font names into files and measures text. The parser tests feed strings straight in and
// read back the result object and the error text. The cache and resolver tests go through real
// files: they point the shared FileUtils at a TempDir, ask a singleton for paths, and afterwards
// clear both. That order matters because the singletons and the log sink outlive a single test, so
// leftover aliases, fonts or search paths would change what the next one sees.
const char* kFont =
    "info face=\"Deja Vu Sans\" size=32 bold=0 italic=0 charset=\"\" unicode=1 padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=38 base=30 scaleW=256 scaleH=128 pages=2 packed=0\n"
    "page id=0 file=\"digits page.png\"\n"
    "page id=1 file=letters.png\n"
    "chars count=3\n"
    "char id=48   x=10   y=20   width=18 height=24 xoffset=1 yoffset=-3 xadvance=20 page=0 chnl=15\n"
    "char id=65 x=0 y=0 width=22 height=26 xoffset=0 yoffset=4 xadvance=23 page=1 chnl=15\r\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=9 page=0\n"
    "\n"
    "kernings count=1\n"
    "kerning first=65 second=48 amount=-2\n"
    "somethingelse whatever=1\n";

// One text covers quoted and bare values, padded columns, a CRLF ending, a blank line and an
// unknown keyword, so this also shows that the last two are passed over without failing the parse.
TEST(BMFont, ParsesEveryLineKind) {
    BMFontConfig font;
    std::string error;
    ASSERT_TRUE(BMFontConfig::parse(kFont, font, &error)) << error;
    EXPECT_EQ(font.face, "Deja Vu Sans");
    EXPECT_EQ(font.size, 32);
    EXPECT_EQ(font.padding[3], 4);
    EXPECT_EQ(font.lineHeight, 38);
    EXPECT_EQ(font.base, 30);
    EXPECT_EQ(font.scaleW, 256);
    EXPECT_EQ(font.scaleH, 128);
    ASSERT_EQ(font.pages.size(), 2u);
    EXPECT_EQ(font.pages[0], "digits page.png");  // quoted value with a space
    EXPECT_EQ(font.pages[1], "letters.png");
    EXPECT_EQ(font.chars.size(), 3u);
    const tvo::BMFontChar* zero = font.findChar('0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->x, 10);
    EXPECT_EQ(zero->y, 20);
    EXPECT_EQ(zero->width, 18);
    EXPECT_EQ(zero->height, 24);
    EXPECT_EQ(zero->xoffset, 1);
    EXPECT_EQ(zero->yoffset, -3);
    EXPECT_EQ(zero->xadvance, 20);
    EXPECT_EQ(font.findChar('A')->page, 1);
    EXPECT_EQ(font.findChar('A')->xadvance, 23);  // CRLF line ending
    EXPECT_EQ(font.findChar('B'), nullptr);
    // Kerning is keyed by the ordered pair. The file gives first=65, second=48, so A then 0 is -2,
    // while 0 then A has no entry and falls back to 0.
    EXPECT_EQ(font.kerning('A', '0'), -2);
    EXPECT_EQ(font.kerning('0', 'A'), 0);
}

TEST(BMFont, BadFilesFailWithTheLine) {
    struct Case {
        const char* text;
        const char* errorPart;
    };
    const Case cases[] = {
        {"info face=x\npage id=0 file=a.png\n", "no 'common' line"},
        {"common lineHeight=abc\n", "line 1"},
        {"common lineHeight=1\npage id=0 file=\"a.png\nchar id=1\n", "line 2: unterminated"},
        {"common lineHeight=1\npage id=999 file=a.png\n", "page id out of range"},
        {"common lineHeight=1\npage id=0 file=a.png\nchar x=1\n", "line 3: char without an id"},
        {"common lineHeight=1\npage id=0 file=a.png\nchar id=1 page=3\n", "missing page"},
        {"common lineHeight=1\nkerning first=1 amount=2\n", "kerning without"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BMFontConfig font;
        std::string error;
        EXPECT_FALSE(BMFontConfig::parse(c.text, font, &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A failed parse leaves no glyphs behind, even in the missing-page text, whose char line
        // is well formed by itself.
        EXPECT_TRUE(font.chars.empty());
    }
}

TEST(BMFont, CacheFindsPagesBesideTheFont) {
    TempDir dir;
    // The two page pictures are put in different folders: page 0 next to the .fnt, page 1
    // reachable only through the second search path.
    dir.write("fonts/score.fnt", kFont);
    dir.write("fonts/digits page.png", "x");
    dir.write("other/letters.png", "x");
    auto* files = tvo::FileUtils::getInstance();
    files->reset();
    files->setResourceRoot(dir.str());
    files->setSearchPaths({"fonts", "other"});
    auto* cache = tvo::BMFontCache::getInstance();
    cache->removeAll();
    ASSERT_NE(cache->configFor("score.fnt"), nullptr);
    EXPECT_EQ(cache->configFor("score.fnt"), cache->configFor("score.fnt"));
    EXPECT_EQ(cache->pagePath("score.fnt", 0), dir.file("fonts/digits page.png"));
    EXPECT_EQ(cache->pagePath("score.fnt", 1), dir.file("other/letters.png"));
    EXPECT_EQ(cache->pagePath("score.fnt", 2), "");
    tvo::setLogSink([](const std::string&) {});
    EXPECT_EQ(cache->configFor("absent.fnt"), nullptr);
    tvo::setLogSink(nullptr);
    cache->removeAll();
    files->reset();
}

const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>maxParticles</key><integer>120</integer>
    <key>duration</key><real>-1</real>
    <key>angle</key><real>90.5</real>
    <key>textureFileName</key><string>spark.png</string>
    <key>blend</key><true/>
    <key>loop</key><false/>
    <key>pixels</key><data>aGVs
    bG8=</data>
    <key>when</key><date>2013-04-01T12:00:00Z</date>
    <key>colors</key>
    <array>
        <dict><key>r</key><real>0.25</real></dict>
        <integer>-3</integer>
        <string>text &amp; more</string>
        <array/>
    </array>
    <key>emptyString</key><string/>
</dict>
</plist>)";

TEST(Plist, ReadsEveryValueKind) {
    PlistValue root;
    std::string error;
    ASSERT_TRUE(tvo::parsePlist(kPlist, root, &error)) << error;
    ASSERT_EQ(root.type(), PlistValue::Type::Dict);
    EXPECT_EQ(root["maxParticles"].asInteger(), 120);
    EXPECT_EQ(root["maxParticles"].asFloat(), 120.0f);
    EXPECT_EQ(root["duration"].asReal(), -1.0);
    EXPECT_EQ(root["angle"].asFloat(), 90.5f);
    EXPECT_EQ(root["angle"].asInteger(), 90);
    EXPECT_EQ(root["textureFileName"].asString(), "spark.png");
    EXPECT_TRUE(root["blend"].asBool());
    // The default of true shows that a stored false wins over the argument.
    EXPECT_FALSE(root["loop"].asBool(true));
    // The base64 text is split by a line break and indentation, which the decoder has to skip:
    // aGVs gives hel and bG8= gives lo.
    EXPECT_EQ(root["pixels"].asData(), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(root["when"].type(), PlistValue::Type::Date);
    const PlistValue& colors = root["colors"];
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0]["r"].asReal(), 0.25);
    EXPECT_EQ(colors[1].asInteger(), -3);
    EXPECT_EQ(colors[2].asString(), "text & more");
    EXPECT_EQ(colors[3].type(), PlistValue::Type::Array);
    // Index 9 is past the four elements and gives a null value, so callers can chain lookups
    // without checking sizes first.
    EXPECT_TRUE(colors[9].isNull());
    // The key is present with an empty string, so the default x must not replace it.
    EXPECT_TRUE(root["emptyString"].asString("x").empty());
    EXPECT_TRUE(root["absent"].isNull());
    EXPECT_EQ(root["absent"].asInteger(7), 7);
}

TEST(Plist, BadDocumentsFailWithAReason) {
    std::string deep = "<plist>";
    // Eighty nested arrays are well-formed XML, so only the depth limit of 64 can refuse them.
    for (int i = 0; i < 80; ++i) deep += "<array>";
    for (int i = 0; i < 80; ++i) deep += "</array>";
    deep += "</plist>";
    struct Case {
        std::string xml;
        const char* errorPart;
    };
    const Case cases[] = {
        {"<plist><dict><key>a</key>", "not well-formed"},
        {"<root><dict/></root>", "not <plist>"},
        {"<plist></plist>", "empty"},
        {"<plist><dict><integer>1</integer></dict></plist>", "expected <key>"},
        {"<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"<plist><integer>12x</integer></plist>", "bad <integer>"},
        {"<plist><real>fast</real></plist>", "bad <real>"},
        {"<plist><data>!!!</data></plist>", "base64"},
        {"<plist><color>red</color></plist>", "unknown element"},
        {deep, "64 levels"},
        {"", "not well-formed"},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters because the deep document would put over 1,200 into each failure
        // message.
        SCOPED_TRACE(c.xml.substr(0, 60));
        PlistValue v;
        std::string error;
        EXPECT_FALSE(tvo::parsePlist(c.xml, v, &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_TRUE(v.isNull());
    }
}

TEST(Plist, ExternalEntitiesAreNotLoaded) {
    TempDir dir;
    dir.write("secret.txt", "SECRET");
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + dir.file("secret.txt") +
                      "\">]><plist><string>&x;</string></plist>";
    PlistValue v;
    // The return value is ignored on purpose: the parse may fail or succeed, as long as the file's
    // text never ends up in the value.
    tvo::parsePlist(xml, v, nullptr);
    EXPECT_EQ(v.asString().find("SECRET"), std::string::npos);
}

TEST(Plist, InternalEntitiesAreNotExpanded) {
    // One 10,000-letter entity referenced 3,000 times: a 10 KB document that would expand to 30 MB.
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"" + std::string(10000, 'a') +
                      "\">]><plist><dict><key>k</key><string>x";
    for (int i = 0; i < 3000; ++i) xml += "&a;";
    xml += "y</string></dict></plist>";
    PlistValue v;
    std::string error;
    ASSERT_TRUE(tvo::parsePlist(xml, v, &error)) << error;
    // The references vanish and the text on both sides is joined, while the document itself still
    // parses.
    EXPECT_EQ(v["k"].asString(), "xy");
}

TEST(Plist, IntegersFromOutOfRangeRealsAreClamped) {
    struct Case {
        const char* real;
        int64_t expected;
    };
    // Casting a double outside the int64_t range is undefined in C++, so the value has to be
    // clamped first. NaN has no nearest integer and becomes 0, and fractions are cut toward zero,
    // which makes -7.9 into -7 and not -8.
    const Case cases[] = {{"1e300", INT64_MAX}, {"-1e300", INT64_MIN}, {"nan", 0}, {"-7.9", -7}, {"3.5", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        PlistValue v;
        ASSERT_TRUE(tvo::parsePlist(std::string("<plist><real>") + c.real + "</real></plist>", v, nullptr));
        EXPECT_EQ(v.asInteger(), c.expected);
    }
}

TEST(FontResolver, AliasesThenFileNamesThenTheDefaultFont) {
    TempDir dir;
    const std::string system = tvo::FontResolver::defaultFontPath();
    ASSERT_TRUE(tvo::FileUtils::getInstance()->isFileExist(system)) << "fonts-dejavu-core is needed";
    // The content is not a font at all: resolving a name needs only the file to exist, and the
    // last measurement uses the same file as a broken one.
    dir.write("fonts/Title.ttf", "fake");
    auto* files = tvo::FileUtils::getInstance();
    files->reset();
    files->setResourceRoot(dir.str());
    files->setSearchPaths({"fonts"});
    auto* fonts = tvo::FontResolver::getInstance();
    fonts->removeAllAliases();
    fonts->addAlias("Headline", "Title.ttf");
    std::vector<std::string> lines;
    tvo::setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(fonts->resolve("Headline"), dir.file("fonts/Title.ttf"));
    EXPECT_EQ(fonts->resolve("Title.ttf"), dir.file("fonts/Title.ttf"));
    EXPECT_EQ(fonts->resolve("Title"), dir.file("fonts/Title.ttf"));
    EXPECT_EQ(fonts->resolve("Marker Felt"), system);
    EXPECT_EQ(fonts->resolve("Marker Felt"), system);
    tvo::setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);  // an unresolved name is logged once

    tvo::Size one = fonts->measureText(system, 20, "Pit");
    tvo::Size two = fonts->measureText(system, 20, "Pit stop");
    tvo::Size big = fonts->measureText(system, 40, "Pit");
    tvo::Size lines2 = fonts->measureText(system, 20, "Pit\nstop");
    EXPECT_GT(one.width, 10);
    EXPECT_GT(two.width, one.width);
    // Size 40 against 20 doubles the width; the slack of 3 leaves room for glyph widths being
    // rounded.
    EXPECT_NEAR(big.width, one.width * 2, 3);
    EXPECT_NEAR(lines2.height, one.height * 2, 2);
    // The byte 0xFF can't occur in UTF-8; measuring has to get past it and still return a positive
    // width.
    EXPECT_GT(fonts->measureText(system, 20, "Ünïcödé \xff broken").width, 0);
    EXPECT_EQ(fonts->measureText(dir.file("fonts/Title.ttf"), 20, "x"), tvo::Size());  // not a font
    fonts->removeAllAliases();
    files->reset();
}

}  // namespace
