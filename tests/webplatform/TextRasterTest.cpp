#include <gtest/gtest.h>

#include <algorithm>

#include "engine/FontResolver.h"
#include "web/TextRaster.h"

#ifdef TORVALO_WEB_TEST_SDL_TTF
#include <SDL_ttf.h>
#endif

namespace {

using tvo::web::TextRaster;

const std::string kSans = tvo::FontResolver::defaultFontPath();

// The first and last columns with any coverage in rows [top, bottom).
std::pair<int, int> inkColumns(const TextRaster::Bitmap& b, int top, int bottom) {
    int first = b.width, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alpha[size_t(y) * size_t(b.width) + size_t(x)] > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(TextRaster, SetsLinesWrapsWordsAndAlignsThem) {
    TextRaster raster;
    TextRaster::Bitmap one, two, wrapped;
    std::string error;
    ASSERT_TRUE(raster.render(kSans, 24, "Pit stop", 0, 0, one, error)) << error;
    EXPECT_GT(one.width, 40);
    EXPECT_EQ(one.alpha.size(), size_t(one.width) * size_t(one.height));
    ASSERT_TRUE(raster.render(kSans, 24, "Pit stop\nPit stop", 0, 0, two, error)) << error;
    EXPECT_EQ(two.width, one.width);
    EXPECT_GT(two.height, one.height * 3 / 2);
    // A wrap width narrower than the text but wide enough for each word puts them on their own lines.
    TextRaster::Bitmap pit, stop;
    ASSERT_TRUE(raster.render(kSans, 24, "Pit", 0, 0, pit, error)) << error;
    ASSERT_TRUE(raster.render(kSans, 24, "stop", 0, 0, stop, error)) << error;
    const int wrap = std::max(pit.width, stop.width) + 2;
    ASSERT_LT(wrap, one.width);
    ASSERT_TRUE(raster.render(kSans, 24, "Pit stop", wrap, 0, wrapped, error)) << error;
    EXPECT_EQ(wrapped.height, two.height);
    EXPECT_EQ(wrapped.width, wrap);  // several wrapped lines fill the wrap width

    // Centred: the short line's ink sits in the middle of the wide one's.
    TextRaster::Bitmap centred;
    ASSERT_TRUE(raster.render(kSans, 24, "WWWWWW\nii", 0, 1, centred, error)) << error;
    auto [first, last] = inkColumns(centred, centred.height / 2 + 2, centred.height);
    ASSERT_LE(first, last);
    EXPECT_NEAR((first + last) / 2.0, centred.width / 2.0, 3.0);
    TextRaster::Bitmap right;
    ASSERT_TRUE(raster.render(kSans, 24, "WWWWWW\nii", 0, 2, right, error)) << error;
    EXPECT_GT(inkColumns(right, right.height / 2 + 2, right.height).second, right.width - 6);
}

TEST(TextRaster, RefusesWhatCannotBeSet) {
    TextRaster raster;
    TextRaster::Bitmap b;
    std::string error;
    EXPECT_FALSE(raster.render("/no/such/font.ttf", 24, "x", 0, 0, b, error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
    EXPECT_FALSE(raster.render(kSans, 24, "", 0, 0, b, error));
    EXPECT_FALSE(raster.render(kSans, 0, "x", 0, 0, b, error));
    EXPECT_TRUE(b.alpha.empty());
}

#ifdef TORVALO_WEB_TEST_SDL_TTF
// Labels are laid into their boxes by the size of the set text: the web's must match the desktop's
// so a screen looks the same in both.
TEST(TextRaster, SizesTextAsTheDesktopsSdlTtfDoes) {
    ASSERT_EQ(TTF_Init(), 0);
    TextRaster raster;
    for (int px : {16, 24, 48}) {
        TTF_Font* font = TTF_OpenFont(kSans.c_str(), px);
        ASSERT_NE(font, nullptr);
        for (const char* text : {"Pit stop", "1:23.45", "Tyres", "Gas can 100%", "a\nbb\nccc", "Lap\n\nTime"}) {
            for (int wrap : {0, 400}) {
                SCOPED_TRACE(testing::Message() << px << " px '" << text << "' wrap " << wrap);
                SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text, SDL_Color{255, 255, 255, 255}, wrap);
                ASSERT_NE(s, nullptr);
                TextRaster::Bitmap b;
                std::string error;
                ASSERT_TRUE(raster.render(kSans, px, text, wrap, 0, b, error)) << error;
                EXPECT_NEAR(b.width, s->w, 2);
                EXPECT_EQ(b.height, s->h);
                SDL_FreeSurface(s);
            }
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
}
#endif

}  // namespace
