/*
 * Turns UTF-8 text into one coverage bitmap. render() gets an open face and sets its pixel size,
 * layoutLines() cuts the text into measured lines, and these give the bitmap its size before the
 * glyphs are drawn into it. The size has to be set before layout, because the advances that layout
 * adds up depend on it. The FreeType library starts with the first font asked for and is released,
 * with the faces, by the destructor.
 */
#include "web/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/Utf8.h"

namespace tvo::web {

namespace {

// FreeType measures in 1/64 pixel: 64 units give 1 pixel here and 65 give (65 + 63) >> 6 = 2.
long ceil26(long v) { return (v + 63) >> 6; }
long floor26(long v) { return v >> 6; }

struct Line {
    std::vector<uint32_t> chars;
    long width = 0;  // pixels
};

// A character that fails to load is zero wide, in step with render(), which skips it without
// moving the pen.
long advanceOf(FT_Face face, uint32_t cp) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
    return face->glyph->advance.x;
}

// Rounds once, after the sum: three advances of 100 units are 300, so 5 pixels, where rounding
// each one would give 6.
long widthOf(FT_Face face, const std::vector<uint32_t>& chars) {
    long w = 0;
    for (uint32_t cp : chars) w += advanceOf(face, cp);
    return ceil26(w);
}

// The text's lines: "\n" always breaks; with a wrap width, words move to the next line when the
// line would grow past it, and a word wider than a whole line is broken between its characters.
// Spaces at a break are dropped.
std::vector<Line> layoutLines(FT_Face face, const std::string& text, int wrapWidth) {
    std::vector<Line> lines;
    std::vector<uint32_t> paragraph;
    auto flushParagraph = [&]() {
        if (wrapWidth <= 0) {
            lines.push_back(Line{paragraph, widthOf(face, paragraph)});
            paragraph.clear();
            return;
        }
        Line line;
        auto placeWord = [&](std::vector<uint32_t> word) {
            std::vector<uint32_t> candidate = line.chars;
            if (!candidate.empty()) candidate.push_back(' ');
            candidate.insert(candidate.end(), word.begin(), word.end());
            long candidateWidth = widthOf(face, candidate);
            // A single character is taken on an empty line even when it is too wide, since it
            // cannot be split further.
            if (candidateWidth <= wrapWidth || (line.chars.empty() && word.size() <= 1)) {
                line = Line{std::move(candidate), candidateWidth};
                return;
            }
            if (!line.chars.empty()) {
                lines.push_back(line);
                line = Line{};
                candidateWidth = widthOf(face, word);
                if (candidateWidth <= wrapWidth) {
                    line = Line{std::move(word), candidateWidth};
                    return;
                }
            }
            // Wider than a line on its own: as many characters as fit, line after line.
            std::vector<uint32_t> piece;
            for (uint32_t cp : word) {
                piece.push_back(cp);
                // The size test leaves at least one character in each piece, even when the wrap
                // width is narrower than a glyph.
                if (piece.size() > 1 && widthOf(face, piece) > wrapWidth) {
                    piece.pop_back();
                    lines.push_back(Line{piece, widthOf(face, piece)});
                    piece.assign(1, cp);
                }
            }
            // The remainder stays the open line, so the next word can still join it.
            line = Line{piece, widthOf(face, piece)};
        };
        size_t i = 0;
        while (i <= paragraph.size()) {
            size_t end = i;
            while (end < paragraph.size() && paragraph[end] != ' ') ++end;
            // Two spaces in a row give an empty word between them, which puts the second space
            // back when the line goes on.
            placeWord(std::vector<uint32_t>(paragraph.begin() + long(i), paragraph.begin() + long(end)));
            i = end + 1;
        }
        // Pushed even when empty, so a blank line keeps its height.
        lines.push_back(line);
        paragraph.clear();
    };
    for (uint32_t cp : utf8::decode(text)) {
        if (cp == '\n')
            flushParagraph();
        else if (cp != '\r')
            paragraph.push_back(cp);
    }
    flushParagraph();
    return lines;
}

}  // namespace

TextRaster::~TextRaster() {
    // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns.
    for (auto& [path, f] : m_faces)
        if (f) FT_Done_Face(static_cast<FT_Face>(f));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

void* TextRaster::face(const std::string& path, std::string& error) {
    auto it = m_faces.find(path);
    if (it != m_faces.end()) {
        if (!it->second) error = "cannot open font '" + path + "'";
        return it->second;
    }
    if (!m_library) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            error = "FreeType does not start";
            return nullptr;
        }
        m_library = lib;
    }
    FT_Face f = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &f) != 0) {
        f = nullptr;
        error = "cannot open font '" + path + "'";
    }
    m_faces[path] = f;
    return f;
}

bool TextRaster::render(const std::string& fontPath, int pixelSize, const std::string& text, int wrapWidth, int align,
                        Bitmap& out, std::string& error) {
    out = Bitmap{};
    if (text.empty() || pixelSize <= 0) {
        error = "nothing to set";
        return false;
    }
    auto f = static_cast<FT_Face>(face(fontPath, error));
    if (!f) return false;
    // One face serves all sizes of its font, so an earlier call may have left another size set.
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize)) != 0) {
        error = "font '" + fontPath + "' has no size " + std::to_string(pixelSize);
        return false;
    }
    // One line is the font's line spacing high, the baseline its ascent below the line's top.
    const long ascent = ceil26(f->size->metrics.ascender);
    const long lineSkip = ceil26(f->size->metrics.height);

    std::vector<Line> lines = layoutLines(f, text, wrapWidth);
    // Wrapped text of several lines fills the wrap width (its lines aligned inside it); otherwise the
    // text is as wide as its widest line.
    long width = wrapWidth > 0 && lines.size() > 1 ? wrapWidth : 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    if (width <= 0) {
        error = "the text has no width";
        return false;
    }
    out.width = int(width);
    out.height = int(lineSkip * long(lines.size()));
    out.alpha.assign(size_t(out.width) * size_t(out.height), 0);

    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        long pen = align == 1 ? (width - line.width) / 2 : align == 2 ? width - line.width : 0;
        // The pen runs in 1/64 pixel, so fractions of an advance carry over to the next glyph.
        pen <<= 6;
        const long baseline = long(n) * lineSkip + ascent;
        for (uint32_t cp : line.chars) {
            if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& b = g->bitmap;
            const long x0 = floor26(pen) + g->bitmap_left;
            // bitmap_top counts upwards from the baseline: baseline 20 and top 14 put the first
            // row at 6.
            const long y0 = baseline - g->bitmap_top;
            for (unsigned row = 0; row < b.rows; ++row) {
                const long y = y0 + long(row);
                // Glyphs can reach outside their line's box, and what falls outside the bitmap is
                // cut off.
                if (y < 0 || y >= out.height) continue;
                const uint8_t* src = b.buffer + long(row) * b.pitch;
                for (unsigned col = 0; col < b.width; ++col) {
                    const long x = x0 + long(col);
                    if (x < 0 || x >= out.width) continue;
                    uint8_t& dst = out.alpha[size_t(y) * size_t(out.width) + size_t(x)];
                    // The larger coverage wins, so a glyph that overlaps its neighbour does not
                    // erase it.
                    dst = std::max(dst, src[col]);
                }
            }
            pen += g->advance.x;
        }
    }
    return true;
}

}  // namespace tvo::web
