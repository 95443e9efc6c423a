// The generated font, particle and layout files, read by the engine's and the game's own readers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PackFixture.h"
#include "engine/BMFont.h"
#include "engine/Image.h"
#include "engine/Plist.h"
#include "layout/GSLayoutParser.h"

using packtest::entry;
using packtest::packPath;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string fileNameOf(const GSLayoutItem& item) {
    std::string p = item.imagePath;
    size_t slash = p.rfind('\\');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

TEST(PackReaders, BitmapFontCoversTheTimerAndResultTexts) {
    const auto& fnt = entry("iphoneFnt.fnt");
    tvo::BMFontConfig font;
    std::string error;
    ASSERT_TRUE(tvo::BMFontConfig::parse(readFile(packPath(fnt)), font, &error)) << error;
    ASSERT_EQ(font.pages.size(), 1u);
    EXPECT_EQ(font.pages[0], "iphoneFnt.png");
    // The page lies beside the description, and the description's page size is the picture's.
    const auto& page = entry("iphoneFnt.png");
    EXPECT_EQ(page.folder, fnt.folder);
    int w = 0, h = 0;
    ASSERT_TRUE(tvo::Image::readImageSize(packPath(page), w, h));
    EXPECT_EQ(font.scaleW, w);
    EXPECT_EQ(font.scaleH, h);
    EXPECT_GT(font.lineHeight, 40);
    // One entry per character: the description says how many and lists each once.
    EXPECT_NE(readFile(packPath(fnt)).find("chars count=" + std::to_string(font.chars.size()) + "\n"),
              std::string::npos);
    for (char c : std::string("0123456789:. tutorialnone%")) {
        const tvo::BMFontChar* g = font.findChar(uint32_t(uint8_t(c)));
        ASSERT_NE(g, nullptr) << "'" << c << "'";
        EXPECT_GT(g->xadvance, 0) << c;
        EXPECT_GE(g->x, 0);
        EXPECT_LE(g->x + g->width, w) << c;
        EXPECT_LE(g->y + g->height, h) << c;
        if (c != ' ') {
            EXPECT_GT(g->width * g->height, 0) << c;
        }
    }
    // Monospaced digits: "  00.000" keeps its width as the clock runs.
    EXPECT_EQ(font.findChar('1')->xadvance, font.findChar('8')->xadvance);
    EXPECT_EQ(font.findChar(' ')->xadvance, font.findChar('0')->xadvance);
}

TEST(PackReaders, SmokePlistIsAParticleFileWithItsTexture) {
    tvo::PlistValue smoke;
    std::string error;
    ASSERT_TRUE(tvo::parsePlist(readFile(packPath(entry("ZUV_smoke.plist"))), smoke, &error)) << error;
    ASSERT_EQ(smoke.type(), tvo::PlistValue::Type::Dict);
    for (const char* key : {"maxParticles",
                            "duration",
                            "emitterType",
                            "angle",
                            "angleVariance",
                            "speed",
                            "speedVariance",
                            "particleLifespan",
                            "particleLifespanVariance",
                            "startParticleSize",
                            "startParticleSizeVariance",
                            "finishParticleSize",
                            "startColorRed",
                            "startColorGreen",
                            "startColorBlue",
                            "startColorAlpha",
                            "finishColorRed",
                            "finishColorGreen",
                            "finishColorBlue",
                            "finishColorAlpha",
                            "gravityx",
                            "gravityy",
                            "sourcePositionVariancex",
                            "sourcePositionVariancey",
                            "textureFileName"})
        EXPECT_TRUE(smoke.has(key)) << key;
    EXPECT_EQ(smoke["emitterType"].asInteger(-1), 0);  // gravity emitter
    EXPECT_GT(smoke["duration"].asReal(), 0);          // the puffs stop: the system can remove itself
    EXPECT_GT(smoke["gravityy"].asReal(), 0);          // smoke rises
    EXPECT_LT(smoke["finishColorAlpha"].asReal(), smoke["startColorAlpha"].asReal());
    EXPECT_TRUE(entry(smoke["textureFileName"].asString()).isPicture());
}

class SummaryLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string xml = readFile(packPath(entry("iphoneSingleSummary.xaml")));
        parser.parseLayoutData(xml.data(), xml.size());
    }
    // Is the designer point (x, y-up) inside item i's box?
    bool holds(size_t i, float x, float yUp) const {
        const GSLayoutItem& it = *parser.items[i];
        float y = 320 - yUp;
        return x > it.left && x < it.left + it.width && y > it.top && y < it.top + it.height;
    }
    GSLayoutParser parser;
};

TEST_F(SummaryLayout, RolesSitAtTheIndexesTheResultsScreenUses) {
    ASSERT_EQ(parser.items.size(), 20u);
    // Items 0 to 11 are plain images (panels, tabs, the tray, the five rating icons).
    for (size_t i = 0; i <= 11; ++i) EXPECT_EQ(fileNameOf(*parser.items[i]).substr(0, 2), "im") << i;
    for (size_t i = 7; i <= 11; ++i) EXPECT_EQ(fileNameOf(*parser.items[i]), "imSPRatingNut.png") << i;
    // "b2" buttons at 12, 14, 16, 18: their tags come out as 13, 15, 17, 19.
    const char* firsts[] = {"b2iphoneSPFbUp.png", "b2iphoneSPTUp.png", "b2iphoneRetryUp.png", "b2iphoneQuitUp.png"};
    for (size_t b = 0; b < 4; ++b) {
        const GSLayoutItem& up = *parser.items[12 + 2 * b];
        const GSLayoutItem& down = *parser.items[13 + 2 * b];
        EXPECT_EQ(fileNameOf(up), firsts[b]);
        EXPECT_EQ(up.left, down.left);  // pressed look over the normal one
        EXPECT_EQ(up.top, down.top);
    }
}

TEST_F(SummaryLayout, EveryItemNamesAPackPictureOfItsDesignerSize) {
    for (size_t i = 0; i < parser.items.size(); ++i) {
        const GSLayoutItem& it = *parser.items[i];
        const auto& pic = entry(fileNameOf(it));
        EXPECT_EQ(pic.folder, "iPhone Resources/Summary/iphoneSingleSummary.xaml_Bitmaps") << i;
        EXPECT_EQ(it.width, pic.widthPt) << i;
        EXPECT_EQ(it.height, pic.heightPt) << i;
        EXPECT_GE(it.left, 0);
        EXPECT_LE(it.left + it.width, 568) << i;
        EXPECT_GE(it.top, 0);
        EXPECT_LE(it.top + it.height, 320) << i;
    }
}

TEST_F(SummaryLayout, PanelsFrameTheTimeLabels) {
    ASSERT_EQ(parser.items.size(), 20u);
    EXPECT_TRUE(holds(1, 240, 271));  // current total, right-aligned at (245, 271)
    EXPECT_TRUE(holds(2, 365, 260));  // best total at (370, 260)
    for (float y : {70.f, 95.f, 120.f, 145.f, 170.f, 195.f}) {
        EXPECT_TRUE(holds(0, 215, y)) << y;  // current splits at x 220
        EXPECT_TRUE(holds(0, 170, y)) << y;  // ... whose text reaches about 50 points left
        EXPECT_TRUE(holds(2, 365, y)) << y;  // best splits at x 370
    }
    // The two tabs sit side by side on the best column's strip without overlapping.
    const GSLayoutItem& local = *parser.items[3];
    const GSLayoutItem& online = *parser.items[4];
    EXPECT_LE(local.left + local.width, online.left);
    EXPECT_EQ(local.top, online.top);
    EXPECT_GE(local.left, parser.items[2]->left);
    EXPECT_LE(online.left + online.width, parser.items[2]->left + parser.items[2]->width);
}
