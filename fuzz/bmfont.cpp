// The bitmap font reader: the text is parsed as a ".fnt" file, and when it reads, a label is laid
// out and drawn with it (its pages looked up beside the file and in the art pack), in each
// alignment and with a wrapping width.
#include <cstdio>

#include "engine/BMFont.h"
#include "engine/DrawList.h"
#include "engine/Label.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Digits and times as the game shows them, letters, a line break and characters beyond ASCII.
const char* const kText = "Torvalo 1:02.345 AVWAY\nPit stop! \xc3\x84\xc3\xb6 \xe2\x82\xac \xf0\x9f\x8f\x81 \xc0\x82";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::game();
    const std::string text(reinterpret_cast<const char*>(data), size);
    tvo::BMFontConfig config;
    std::string error;
    if (!tvo::BMFontConfig::parse(text, config, &error)) {
        FUZZ_CHECK(!error.empty(), "a refused font without a reason");
        return 0;
    }
    for (const auto& [id, c] : config.chars)
        FUZZ_CHECK(c.page >= 0 && size_t(c.page) < config.pages.size(), "a char on a page the font does not have");

    // Through the cache and a label, as the game reads a font file.
    const std::string file = fuzz::scratchDir() + "fuzz.fnt";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    tvo::BMFontCache::getInstance()->removeAll();
    tvo::RefPtr<tvo::LabelBMFont> label(tvo::LabelBMFont::create(kText, file));
    tvo::DrawList list;
    for (auto alignment : {tvo::TextAlignment::Left, tvo::TextAlignment::Center, tvo::TextAlignment::Right}) {
        label->setAlignment(alignment);
        label->setWidth(alignment == tvo::TextAlignment::Left ? 0 : 120);
        list.clear();
        label->draw(list, tvo::AffineTransform::identity(), 255);
    }
    label.reset();
    tvo::BMFontCache::getInstance()->removeAll();
    fuzz::settle();
    return 0;
}
