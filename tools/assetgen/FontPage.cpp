/*
 * Turns a list of characters into a packed glyph page, written either as a text description or as
 * a PNG. Both writers run the same layout step on their own entry and neither reads the other's
 * output, so the two entries must agree on face, px, chars and page size for the coordinates to
 * match the picture. The description takes its page size from pagew and pageh, the picture from
 * the entry's size in pixels. Every failure returns false with a message in the error string.
 */
#include "FontPage.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace assetgen {

namespace {

// xoff runs from the pen to the bitmap's left edge, yoff from the top of the line down to its
// first row. alpha holds the rows back to back, without padding.
struct Glyph {
    unsigned id = 0;
    int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
    std::vector<unsigned char> alpha;  // w * h coverage
};

struct Layout {
    std::string face;
    int px = 0, lineHeight = 0, base = 0, pageW = 0, pageH = 0;
    std::vector<Glyph> glyphs;
};

// Renders and packs the glyphs; deterministic, so the description and the page always agree.
bool layoutFont(const ManifestEntry& e, int pageW, int pageH, Layout& out, std::string& error) {
    std::string file = "/usr/share/fonts/truetype/dejavu/" + e.param("face", "DejaVuSansMono-Bold.ttf");
    out.px = std::atoi(e.param("px", "48").c_str());
    // Each character once, in first-seen order (the list is written as words for readability).
    std::string chars;
    // A repeated character would give two glyphs with the same id, so "10:01" keeps only '1', '0'
    // and ':'. The list is read byte by byte.
    for (char ch : e.param("chars", " 0123456789:.")) {
        if (chars.find(ch) == std::string::npos) chars += ch;
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        // The library already exists at this point, so this exit must release it; failures inside
        // the glyph loop break out to the shared cleanup instead.
        FT_Done_FreeType(lib);
        error = "cannot load font " + file;
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(out.px));
    out.face = std::string(face->family_name ? face->family_name : "DejaVu") + " " +
               (face->style_name ? face->style_name : "");
    // FreeType metrics are in 1/64 pixel, so the shift by 6 gives whole pixels: 3648 becomes 57.
    out.lineHeight = int(face->size->metrics.height >> 6);
    out.base = int(face->size->metrics.ascender >> 6);
    out.pageW = pageW;
    out.pageH = pageH;
    const int spacing = 2;
    int penX = spacing, penY = spacing, rowH = 0;
    bool ok = true;
    // Unsigned, because a byte above 127 held in a signed char would turn into a wrong character
    // code.
    for (unsigned char ch : chars) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) {
            error = std::string("no glyph for '") + char(ch) + "'";
            ok = false;
            break;
        }
        FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.id = ch;
        g.w = int(slot->bitmap.width);
        g.h = int(slot->bitmap.rows);
        g.xoff = slot->bitmap_left;
        // bitmap_top counts upward from the baseline, while yoff counts down from the line top:
        // base 45 and top 35 give 10.
        g.yoff = out.base - slot->bitmap_top;
        g.advance = int(slot->advance.x >> 6);
        // Starts a new row when the glyph and its gap would pass the right edge: on a 512 page,
        // 480 + 31 + 2 = 513 wraps.
        if (penX + g.w + spacing > pageW) {
            penX = spacing;
            penY += rowH + spacing;
            rowH = 0;
        }
        g.x = penX;
        g.y = penY;
        if (g.y + g.h + spacing > pageH) {
            error = "glyphs do not fit the page; make the page larger";
            ok = false;
            break;
        }
        // The glyph slot is overwritten by the next load, so the coverage is copied out now. Rows
        // are pitch bytes apart in the source, which may be more than the width.
        g.alpha.resize(size_t(g.w) * g.h);
        for (int r = 0; r < g.h; ++r)
            for (int col = 0; col < g.w; ++col)
                g.alpha[size_t(r) * g.w + col] = slot->bitmap.buffer[r * slot->bitmap.pitch + col];
        penX += g.w + spacing;
        rowH = std::max(rowH, g.h);
        out.glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

}  // namespace

bool writeFontDescription(const ManifestEntry& e, const std::string& path, std::string& error) {
    int pageW = std::atoi(e.param("pagew", "512").c_str()), pageH = std::atoi(e.param("pageh", "512").c_str());
    Layout l;
    if (!layoutFont(e, pageW, pageH, l, error)) return false;
    std::ostringstream s;
    s << "info face=\"" << l.face << "\" size=" << l.px
      << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n";
    s << "common lineHeight=" << l.lineHeight << " base=" << l.base << " scaleW=" << l.pageW << " scaleH=" << l.pageH
      << " pages=1 packed=0\n";
    // This must be the file name under which the page picture is stored.
    s << "page id=0 file=\"" << e.param("page") << "\"\n";
    s << "chars count=" << l.glyphs.size() << "\n";
    for (const auto& g : l.glyphs) {
        s << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.w << " height=" << g.h
          << " xoffset=" << g.xoff << " yoffset=" << g.yoff << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    // Opened only after the layout has succeeded, so a failed layout leaves an existing file
    // untouched.
    std::ofstream f(path, std::ios::binary);
    f << s.str();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeFontPage(const ManifestEntry& e, const std::string& path, std::string& error) {
    // Sizes in points double here: a 256 x 256 entry matches the description's default page of
    // 512.
    int pageW = e.pixelWidth(), pageH = e.pixelHeight();
    Layout l;
    if (!layoutFont(e, pageW, pageH, l, error)) return false;
    // A new image surface starts fully transparent, so only glyph pixels need writing.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageW, pageH);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // White glyphs with coverage as alpha: labels tint them with their colour.
    for (const auto& g : l.glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                uint32_t a = g.alpha[size_t(r) * g.w + c];
                // The stride is in bytes, so the row offset is added before the cast and the
                // column after it. ARGB32 is premultiplied, so white at coverage 128 has 128 in
                // all four channels.
                auto* px = reinterpret_cast<uint32_t*>(data + size_t(g.y + r) * stride) + (g.x + c);
                *px = (a << 24) | (a << 16) | (a << 8) | a;
            }
    // Cairo must be told that the pixels were changed directly before it uses the surface again.
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace assetgen
