// GSLayoutParser on small designer-shaped layout files: depth-first walk, carried-over
// values, attributes after "ImageSource", atoi numbers, trimHead, and the cases that
// give an empty list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "layout/GSLayoutParser.h"
#include "support/TempDir.h"

namespace {

struct Expected {
    std::string imagePath;
    float left, top, width, height;
};

// The size check leaves this helper before items are indexed out of range, but the calling test
// goes on. Floats are compared exactly, which works because the expected values are whole numbers.
void expectItems(const GSLayoutParser& parser, const std::vector<Expected>& expected) {
    ASSERT_EQ(parser.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const GSLayoutItem& item = *parser.items[i];
        EXPECT_EQ(item.imagePath, expected[i].imagePath);
        EXPECT_EQ(item.left, expected[i].left);
        EXPECT_EQ(item.top, expected[i].top);
        EXPECT_EQ(item.width, expected[i].width);
        EXPECT_EQ(item.height, expected[i].height);
    }
}

// Writes text to a temporary file and parses it through parseLayout, as a screen would.
class LayoutFile {
public:
    // The path is built from m_dir, so m_dir must stay declared before m_path: members are
    // constructed in declaration order.
    explicit LayoutFile(const std::string& text) : m_path(m_dir.file("fixture.xaml")) {
        m_dir.write("fixture.xaml", text);
    }
    // Returns a reference into this object, so the LayoutFile has to live as long as the path is
    // used.
    const std::string& path() const { return m_path; }

private:
    TempDir m_dir{"layout"};
    std::string m_path;
};

// Collects the log lines written during a test, so that cases can check what the parser reported
// as well as the items it produced.
class GSLayoutParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvo::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it is replaced with an empty one before the
    // fixture is destroyed.
    void TearDown() override { tvo::setLogSink({}); }
    bool logged(const std::string& part) const {
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> logLines;
};

// Each element covers one parsing rule, and their order matters because values carry over from one
// element to the next picture. Moving or adding an element can change the items expected after it.
const char* kDesignerLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Canvas xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
        xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" x:Name="Summary" Width="568" Height="320">
  <Canvas x:Name="Group" Canvas.Left="50" Canvas.Top="60">
    <Rectangle x:Name="Background" Canvas.Left="0" Canvas.Top="0" Width="568" Height="320">
      <Rectangle.Fill>
        <ImageBrush ImageSource="C:\Art\Summary\imBackground.png" Stretch="Fill"/>
      </Rectangle.Fill>
    </Rectangle>
  </Canvas>
  <Rectangle Canvas.Left="12.9" Canvas.Top="-4.5" Width=" +30" Height="tall" Opacity="0.5">
    <Rectangle.Fill><ImageBrush ImageSource="D:\x\b2iphoneRetryUp.png"/></Rectangle.Fill>
  </Rectangle>
  <!-- a rectangle with no picture: its values go to the next picture -->
  <Rectangle Canvas.Left="100" Canvas.Top="7"/>
  <ImageBrush ImageSource="E:\y\b2iphoneRetryDown.png" Canvas.Left="33"/>
  <ImageBrush ImageSource="noBackslash.png"/>
  <p:Rectangle xmlns:p="urn:other" Canvas.Top="&#51;5" Width="&#x34;">
    <p:ImageBrush ImageSource="a\b.png"/>
  </p:Rectangle>
  <rectangle Canvas.Left="999"><imagebrush ImageSource="C:\q\ignored.png"/></rectangle>
  <ImageBrush ImageSource="C:\a\b\c\imDeep.png" Canvas.Top="88"/>
</Canvas>
)";

// An item takes the values read up to its ImageSource, and the next one starts again from zero.
// The rectangle with 100 and 7 has no picture, so the third item gets them. Its own
// Canvas.Left="33" comes after ImageSource and so lands on the fourth item. The last
// Canvas.Top="88" has no later picture and appears nowhere. Had the lower-case rectangle counted,
// its 999 would show up as the left of the last item.
TEST_F(GSLayoutParserTest, DesignerLayoutYieldsItemsInImageSourceOrder) {
    LayoutFile file(kDesignerLayout);
    GSLayoutParser parser;
    parser.parseLayout(file.path().c_str());
    expectItems(parser, {
                            // the enclosing canvas's own offsets are not added
                            {"rt\\Summary\\imBackground.png", 0, 0, 568, 320},
                            // decimals and signs as atoi reads them; no digits gives 0
                            {"\\b2iphoneRetryUp.png", 12, -4, 30, 0},
                            // carried over from the rectangle without a picture
                            {"\\b2iphoneRetryDown.png", 100, 7, 0, 0},
                            // Canvas.Left written after ImageSource belongs here
                            {"noBackslash.png", 33, 0, 0, 0},
                            // prefixed names match; entities substituted; backslash at index 1 left alone
                            {"a\\b.png", 0, 35, 4, 0},
                            // names are case-sensitive: the lower-case elements gave nothing
                            {"\\b\\c\\imDeep.png", 0, 0, 0, 0},
                        });
    EXPECT_TRUE(logged("parse xml 1"));
    EXPECT_TRUE(logged("parse xml 5"));
}

// An empty list alone does not mean an error: the first three texts are well-formed and still give
// no items. The last two cannot be parsed and must also leave a log line containing "LAYOUT:".
TEST_F(GSLayoutParserTest, FilesThatYieldNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* logPart;  // nullptr: no error line expected
    };
    const Case cases[] = {
        {"comment before the root", "<!-- exported --><Canvas><ImageBrush ImageSource=\"C:\\a\\im.png\"/></Canvas>",
         nullptr},
        {"root without children", "<Canvas Canvas.Left=\"1\"/>", nullptr},
        {"no ImageSource", "<Canvas><Rectangle Canvas.Left=\"5\" Width=\"9\"/></Canvas>", nullptr},
        {"not well-formed", "<Canvas><Rectangle ImageSource=\"C:\\a\\im.png\"></Canvas>", "LAYOUT:"},
        {"empty file", "", "LAYOUT:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case could satisfy the log check of a later one.
        logLines.clear();
        LayoutFile file(c.text);
        GSLayoutParser parser;
        parser.parseLayout(file.path().c_str());
        EXPECT_TRUE(parser.items.empty());
        if (c.logPart) {
            EXPECT_TRUE(logged(c.logPart));
        }
    }
}

// The failure shows only in the empty list and the log; parseLayout is called as a plain
// statement, so a caller has to look at items to notice it.
TEST_F(GSLayoutParserTest, AMissingFileGivesAnEmptyListAndALogLine) {
    GSLayoutParser parser;
    parser.parseLayout("/nonexistent/dir/none.xaml");
    EXPECT_TRUE(parser.items.empty());
    EXPECT_TRUE(logged("LAYOUT:"));
}

// Each round builds and destroys its own parser, so the second and third rounds run after an
// earlier parser has gone. They must give the same item as the first.
TEST_F(GSLayoutParserTest, ParsingAgainAfterTheGlobalCleanUpStillWorks) {
    for (int round = 0; round < 3; ++round) {
        GSLayoutParser parser;
        // Canvas.Left stands before ImageSource here, so the 4 belongs to this item and not to a
        // following one. The text goes in through memory with an explicit length, without a file.
        const std::string text = "<Canvas><ImageBrush Canvas.Left=\"4\" ImageSource=\"C:\\a\\imX.png\"/></Canvas>";
        parser.parseLayoutData(text.data(), text.size());
        expectItems(parser, {{"\\imX.png", 4, 0, 0, 0}});
    }
}

// The cut removes the two characters before the first backslash, the backslash itself and the one
// character after it. In "xyC:\d\e/f.png" the backslash is at index 4, so indexes 2 to 5 go and
// "xy" joins "\e/f.png". With fewer than two characters before the backslash, or with no
// backslash, the text stays whole. Later backslashes are kept.
TEST(GSLayoutItemTrimHead, CutsAroundTheFirstBackslashOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\Art\\b2iphoneRetryUp.png", "rt\\b2iphoneRetryUp.png"},
        {"ab\\", ""},  // the backslash is the last character
        {"xyC:\\d\\e/f.png", "xy\\e/f.png"},
        {"plain.png", "plain.png"},
        {"\\lead.png", "\\lead.png"},
        {"a\\b.png", "a\\b.png"},
        {"", ""},
    };
    // One item serves all the cases, so each result has to depend on the argument alone and not on
    // an earlier call.
    tvo::RefPtr<GSLayoutItem> item = GSLayoutItem::make();
    for (const Case& c : cases) EXPECT_EQ(item->trimHead(c.in), c.out) << c.in;
}

}  // namespace
