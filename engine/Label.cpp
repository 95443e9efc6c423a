/*
 * Turns label strings into quads for the draw list. The bitmap label does its work ahead of time:
 * init() and the setters run layout(), which caches placed glyphs that draw() then only walks. The
 * TrueType label caches just a size from measure() and passes its string, font path and font size
 * on in one text quad. In both, fields must be stored before the layout or measuring step, because
 * that step reads them and sets the content size.
 */
#include "engine/Label.h"

#include <algorithm>

#include "engine/BMFont.h"
#include "engine/Director.h"
#include "engine/FontResolver.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Utf8.h"

namespace tvo {

// ---- LabelBMFont ----

LabelBMFont::LabelBMFont() { m_anchor = Vec2(0.5f, 0.5f); }

// Gives back the one reference init() took on each page; glyphs hold plain pointers and rely on
// it.
LabelBMFont::~LabelBMFont() {
    for (Texture2D* page : m_pages) page->release();
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    return createAutoreleased<LabelBMFont>(text, fntFile, 0.0f, TextAlignment::Left);
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    return createAutoreleased<LabelBMFont>(text, fntFile, width, alignment);
}

// Returns true even when the font is unavailable: m_config then stays null, and layout() answers
// that with no glyphs and a zero size.
bool LabelBMFont::init(const std::string& text, const std::string& fntFile, float width, TextAlignment alignment) {
    m_fntFile = fntFile;
    m_width = width;
    m_alignment = alignment;
    BMFontCache* cache = BMFontCache::getInstance();
    if ((m_config = cache->sharedConfigFor(fntFile))) {
        // Shared with the cache, and kept alive here when the cache is emptied while the label lives.
        for (size_t i = 0; i < m_config->pages.size(); ++i) {
            Texture2D* page = TextureCache::getInstance()->addImage(cache->pagePath(fntFile, int(i)));
            page->retain();
            // Page order must match the config's, since layout() uses a character's page number as
            // an index into m_pages.
            m_pages.push_back(page);
        }
    } else {
        log("LABEL: bitmap font '%s' is not available; the label is empty", fntFile.c_str());
    }
    m_text = text;
    layout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    layout();
}

void LabelBMFont::setWidth(float width) {
    m_width = width;
    layout();
}

// Works in two passes, because a line's alignment shift depends on its full width and the box may
// depend on the widest line. The first pass moves a pen through the text and records placements;
// the second shifts, flips and scales them.
void LabelBMFont::layout() {
    m_glyphs.clear();
    if (!m_config) {
        setContentSize(Size());
        return;
    }
    const BMFontConfig& font = *m_config;
    float scale = Director::getInstance()->getContentScaleFactor();
    // Lay out in font pixels from the top-left, y down; convert at the end.
    struct Placed {
        Rect px;  // x, y (down from the line top), w, h in pixels
        Rect tex;
        int page;
        size_t line;
    };
    std::vector<Placed> placed;
    // Starts with one line, so back() and max_element() are valid even for empty text.
    std::vector<float> lineWidths(1, 0);
    float penX = 0;
    uint32_t prev = 0;
    for (uint32_t cp : utf8::decode(m_text)) {
        if (cp == '\n') {
            lineWidths.back() = std::max(lineWidths.back(), penX);
            lineWidths.push_back(0);
            penX = 0;
            prev = 0;
            continue;
        }
        const BMFontChar* ch = font.findChar(cp);
        // A character the font lacks takes no space and breaks the kerning pair around it.
        if (!ch) {
            prev = 0;
            continue;
        }
        if (prev) penX += float(font.kerning(prev, cp));
        // Characters without pixels, such as a typical space, add no glyph but still advance the
        // pen below.
        if (ch->width > 0 && ch->height > 0) {
            placed.push_back(
                Placed{Rect(penX + float(ch->xoffset), float(ch->yoffset), float(ch->width), float(ch->height)),
                       Rect(float(ch->x), float(ch->y), float(ch->width), float(ch->height)), ch->page,
                       lineWidths.size() - 1});
        }
        // Pixels can reach past the advance, so both ends count. With the pen at 10, xoffset 2,
        // width 12 and xadvance 11, the pixels end at 24 and the pen at 21; the line is 24 wide.
        lineWidths.back() = std::max(lineWidths.back(), penX + float(ch->xoffset + ch->width));
        penX += float(ch->xadvance);
        lineWidths.back() = std::max(lineWidths.back(), penX);
        prev = cp;
    }
    float widest = *std::max_element(lineWidths.begin(), lineWidths.end());
    // m_width is in points, hence the scaling. It sets only the alignment box: lines break at
    // newlines alone, never to fit it.
    float boxWidth = m_width > 0 ? m_width * scale : widest;
    float lineHeight = float(font.lineHeight);
    float height = lineHeight * float(lineWidths.size());
    for (const Placed& p : placed) {
        float shift = 0;
        // For a box of 100 and a line of 60, Center shifts by 20 and Right by 40. A line of 120
        // gives a negative value, so Center moves it 10 to the left and it overhangs both sides.
        float free = boxWidth - lineWidths[p.line];
        if (m_alignment == TextAlignment::Center) shift = free / 2;
        if (m_alignment == TextAlignment::Right) shift = free;
        float top = float(p.line) * lineHeight + p.px.getMinY();
        // Flips y to grow upwards from the label's bottom. With scale 2, two lines of 40 and a
        // glyph 20 high at yoffset 5 on the second line, top is 45 and the local y is (80 - 45 -
        // 20) / 2 = 7.5.
        Rect local((p.px.getMinX() + shift) / scale, (height - top - p.px.size.height) / scale, p.px.size.width / scale,
                   p.px.size.height / scale);
        Rect tex(p.tex.getMinX() / scale, p.tex.getMinY() / scale, p.tex.size.width / scale, p.tex.size.height / scale);
        // A page number outside the loaded pages becomes null, which draw() skips.
        Texture2D* page = p.page >= 0 && size_t(p.page) < m_pages.size() ? m_pages[size_t(p.page)] : nullptr;
        m_glyphs.push_back(Glyph{local, tex, page});
    }
    // Empty text still counts as one line above, so its height is forced to 0 here; a fixed width
    // is kept.
    setContentSize(Size(boxWidth / scale, m_text.empty() ? 0 : height / scale));
}

void LabelBMFont::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    for (const Glyph& g : m_glyphs) {
        if (!g.page || g.page->isEmpty()) continue;
        DrawQuad q;
        Sprite::makeTexturedQuad(q, world, g.local, g.page, g.texRect, false, false, m_color, displayedOpacity);
        q.node = this;
        list.add(q);
    }
}

// ---- LabelTTF ----

LabelTTF::LabelTTF() { m_anchor = Vec2(0.5f, 0.5f); }

LabelTTF* LabelTTF::create() { return createAutoreleased<LabelTTF>(); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleased<LabelTTF>(text, fontName, fontSize, Size(), TextAlignment::Center);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlign) {
    return createAutoreleased<LabelTTF>(text, fontName, fontSize, dimensions, hAlign);
}

bool LabelTTF::init() { return init("", "Arial", 12); }

bool LabelTTF::init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                    TextAlignment hAlign) {
    m_text = text;
    m_fontName = fontName;
    m_fontPath = FontResolver::getInstance()->resolve(fontName);
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlign = hAlign;
    measure();
    return true;
}

// A positive box width decides whether the box applies at all. With measured text of 150 x 24,
// dimensions (200, 0) give 200 x 24, while (0, 50) are ignored and give 150 x 24.
void LabelTTF::measure() {
    Size measured = m_text.empty() ? Size(0, 0)
                                   : FontResolver::getInstance()->measureText(m_fontPath, m_fontSize, m_text);
    if (m_dimensions.width > 0)
        setContentSize(Size(m_dimensions.width, m_dimensions.height > 0 ? m_dimensions.height : measured.height));
    else
        setContentSize(measured);
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    measure();
}

void LabelTTF::setFontSize(float size) {
    m_fontSize = size;
    measure();
}

// Name and resolved path change together, since measuring and drawing use only the path.
void LabelTTF::setFontName(const std::string& name) {
    m_fontName = name;
    m_fontPath = FontResolver::getInstance()->resolve(name);
    measure();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    m_dimensions = dimensions;
    measure();
}

void LabelTTF::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    if (m_text.empty()) return;
    DrawQuad q;
    q.kind = DrawQuad::Kind::Text;
    q.setCorners(world, Rect(Vec2(), m_contentSize));
    q.color = Color4B{m_color.r, m_color.g, m_color.b, displayedOpacity};
    q.fontPath = m_fontPath;
    q.fontSize = m_fontSize;
    q.text = m_text;
    // Read at draw time and no input to measure(), so changing the alignment needs no new
    // measurement. The number follows the enum order: Left 0, Center 1, Right 2.
    q.hAlign = int(m_hAlign);
    q.node = this;
    list.add(q);
}

}  // namespace tvo
