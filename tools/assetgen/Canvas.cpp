/*
 * Draws shapes and text with cairo on an in-memory bitmap at two pixels per point, then saves it
 * as PNG or JPEG. The fill and stroke methods build a path, set the colour and consume the path,
 * while the bare path builders leave theirs for the caller. For text, useFace picks a font from
 * the calling thread's set, textWidth measures with it, and wrap and textBlock break or shrink the
 * words before text draws them. All of it shares one cairo context, so a colour, font or line
 * width stays in force until another call changes it.
 */
#include "Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace assetgen {

namespace {

const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct ThreadFonts {
    FT_Library lib = nullptr;
    FT_Face faces[4] = {};
    cairo_font_face_t* cairoFaces[4] = {};
    // Set before loading starts, so a font that fails is reported once per thread and not retried
    // on every call.
    bool tried = false;

    cairo_font_face_t* get(Face f) {
        if (!tried) {
            tried = true;
            if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
            // The order must follow the values of Face, because get() uses int(f) as the index
            // into these arrays.
            const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono-Bold.ttf",
                                    "DejaVuSans-ExtraLight.ttf"};
            for (int i = 0; i < 4 && lib; ++i) {
                std::string path = std::string(kFontDir) + files[i];
                if (FT_New_Face(lib, path.c_str(), 0, &faces[i]) != 0) {
                    faces[i] = nullptr;
                    std::fprintf(stderr, "assetgen: cannot load font %s\n", path.c_str());
                    continue;
                }
                cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(faces[i], 0);
            }
        }
        int i = int(f);
        // A face that did not load is replaced by the first one. If that is missing too the result
        // is null, which makes cairo use its default font.
        return cairoFaces[i] ? cairoFaces[i] : cairoFaces[0];
    }
};

// One set of faces per drawing thread (FreeType libraries are not shared across threads). They live
// as long as the process, since cairo keeps scaled fonts that refer to them in its caches.
thread_local ThreadFonts t_fonts;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Accepts "#RRGGBB" or "#RRGGBBAA" and returns def for any other length or a non-hex digit. With
// six digits the loop runs three times and alpha keeps its 255: "#FF8000" gives 1, 128/255 (about
// 0.502), 0 and alpha 1.
Rgba parseColor(const std::string& text, Rgba def) {
    if (text.size() != 7 && text.size() != 9) return def;
    if (text[0] != '#') return def;
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return def;
        v[i] = hi * 16 + lo;
    }
    return {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Below 1 the factor scales the colour towards black; from 1 up, the part above 1 blends it
// towards white. So 0.5 halves each channel, 1.5 goes halfway to white, and 2 or more is full
// white. Alpha is kept.
Rgba shade(Rgba c, double f) {
    if (f < 1) return {c.r * f, c.g * f, c.b * f, c.a};
    double t = std::min(1.0, f - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Canvas::Canvas(float widthPt, float heightPt) : m_w(widthPt), m_h(heightPt) {
    // Rounds to the nearest pixel: 10.25 points become 20.5 and then 21 pixels. The scale set
    // below lets every later coordinate stay in points.
    int pw = int(widthPt * 2 + 0.5f), ph = int(heightPt * 2 + 0.5f);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    m_cr = cairo_create(m_surface);
    cairo_scale(m_cr, 2.0, 2.0);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void Canvas::color(Rgba c) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a); }

void Canvas::roundRect(double x, double y, double w, double h, double r) {
    // The radius is held between 0 and half the shorter side so that the corner arcs cannot
    // overlap: a 40 by 10 box asked for radius 20 gets 5, a pill shape.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Starts a separate outline; otherwise cairo would join any current point to the first arc
    // with a line. The straight sides come from cairo linking each arc to the next.
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(m_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(m_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

void Canvas::fillRoundRect(double x, double y, double w, double h, double r, Rgba c) {
    roundRect(x, y, w, h, r);
    color(c);
    cairo_fill(m_cr);
}

void Canvas::strokeRoundRect(double x, double y, double w, double h, double r, Rgba c, double lw) {
    // A stroke straddles its path, so the path is inset by half the line width to keep the outer
    // edge on the given box. A 2-point line on a 20-point width runs from 1 to 19.
    roundRect(x + lw / 2, y + lw / 2, w - lw, h - lw, r);
    color(c);
    cairo_set_line_width(m_cr, lw);
    cairo_stroke(m_cr);
}

void Canvas::verticalGradient(double x, double y, double w, double h, double r, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    roundRect(x, y, w, h, r);
    cairo_set_source(m_cr, p);
    cairo_fill(m_cr);
    // The context holds its own reference to the pattern, so this only drops the local one.
    cairo_pattern_destroy(p);
}

void Canvas::circle(double cx, double cy, double radius) {
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, cx, cy, radius, 0, 2 * M_PI);
}

void Canvas::fillCircle(double cx, double cy, double radius, Rgba c) {
    circle(cx, cy, radius);
    color(c);
    cairo_fill(m_cr);
}

void Canvas::polygon(const std::vector<double>& xy) {
    cairo_new_sub_path(m_cr);
    // Values are read as x, y pairs, and an odd one left at the end is ignored.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0)
            cairo_move_to(m_cr, xy[0], xy[1]);
        else
            cairo_line_to(m_cr, xy[i], xy[i + 1]);
    }
    cairo_close_path(m_cr);
}

void Canvas::useFace(Face face, double size) {
    cairo_set_font_face(m_cr, t_fonts.get(face));
    cairo_set_font_size(m_cr, size);
}

double Canvas::textWidth(const std::string& utf8, double size, Face face) {
    useFace(face, size);
    cairo_text_extents_t ext;
    cairo_text_extents(m_cr, utf8.c_str(), &ext);
    // The advance, not the inked width, so spaces at the ends count and the result suits placing
    // and wrapping text.
    return ext.x_advance;
}

// Returns the size really used, which is smaller than asked when maxWidth forced a reduction. A
// maxWidth of zero or less turns fitting off.
double Canvas::text(const std::string& utf8, double x, double cy, double size, Align align, Face face, Rgba c,
                    double maxWidth) {
    if (utf8.empty()) return size;
    double w = textWidth(utf8, size, face);
    // Takes 6% off per step and measures again, for example 20, 18.8, 17.67. It stops once size is
    // 4 or less, so very long text can still be wider than maxWidth.
    while (maxWidth > 0 && w > maxWidth && size > 4) {
        size *= 0.94;
        w = textWidth(utf8, size, face);
    }
    useFace(face, size);
    cairo_font_extents_t fe;
    cairo_font_extents(m_cr, &fe);
    double left = align == Align::Left ? x : align == Align::Center ? x - w / 2 : x - w;
    // Centre the capital height on cy.
    double baseline = cy + (fe.ascent - fe.descent) / 2 * 0.82;
    cairo_move_to(m_cr, left, baseline);
    color(c);
    cairo_show_text(m_cr, utf8.c_str());
    // Showing text leaves a current point at its end; clearing it keeps the next path from
    // starting there.
    cairo_new_path(m_cr);
    return size;
}

// Fills each line greedily. Runs of spaces collapse to one, a blank line in the text stays as an
// empty line, and empty input gives no lines. A single word wider than w is not split, so callers
// must check the width themselves.
std::vector<std::string> Canvas::wrap(const std::string& utf8, double size, Face face, double w) {
    std::vector<std::string> lines;
    std::stringstream paragraphs(utf8);
    std::string para;
    while (std::getline(paragraphs, para, '\n')) {
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && textWidth(candidate, size, face) > w) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void Canvas::textBlock(const std::string& utf8, double x, double y, double w, double h, double size, Align align,
                       Face face, Rgba c) {
    std::vector<std::string> lines;
    double lineH = 0;
    for (;;) {
        // Wrapped afresh at each size, since smaller text may need fewer lines. Three lines at
        // size 20 need 75 points; in a height of 60, with the same breaks, four reductions bring
        // the size to about 14.96 and the need to 56.1.
        lines = wrap(utf8, size, face, w);
        lineH = size * 1.25;
        double widest = 0;
        for (auto& l : lines) widest = std::max(widest, textWidth(l, size, face));
        // The width test catches a lone word that wrap could not break. Below size 5 the loop ends
        // even if the text still overflows.
        if ((lineH * lines.size() <= h && widest <= w) || size < 5) break;
        size *= 0.93;
    }
    // The centre of the first line, as text() takes a vertical centre. Two lines at size 20 in a
    // height of 100 are 25 each, so they sit at y + 37.5 and y + 62.5.
    double top = y + (h - lineH * lines.size()) / 2 + lineH / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        double tx = align == Align::Left ? x : align == Align::Center ? x + w / 2 : x + w;
        text(lines[i], tx, top + i * lineH, size, align, face, c);
    }
}

bool Canvas::writePNG(const std::string& path) {
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Canvas::writeJPEG(const std::string& path, int quality) {
    // The pixels are read directly below, so pending cairo drawing must reach memory first.
    cairo_surface_flush(m_surface);
    int w = cairo_image_surface_get_width(m_surface), h = cairo_image_surface_get_height(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set before this call, and the
    // quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are stepped by stride, which may exceed the width in bytes. Each pixel is a
        // native-endian 32-bit value, so the shifts below hold for either byte order.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + size_t(cinfo.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            // Premultiplied ARGB over a black backdrop: the colour bytes are the composited colour.
            uint32_t p = src[x];
            row[size_t(x) * 3 + 0] = (p >> 16) & 0xff;
            row[size_t(x) * 3 + 1] = (p >> 8) & 0xff;
            row[size_t(x) * 3 + 2] = p & 0xff;
        }
        JSAMPROW rows[1] = {row.data()};
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes buffered data, so a write that fails only at this point is still reported as
    // false.
    return std::fclose(f) == 0;
}

}  // namespace assetgen
