// Menu and screen pieces: panels, buttons, bars, list rows, icons, fields, cards and full screens.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Art.h"

namespace assetgen {

namespace {

using namespace palette;

// Draws one named symbol centred on (cx, cy), with y running down and each measure a fraction of
// s, so the same code serves a small button and a panel's large emblem. The colour and line width
// set first are shared by the branches below. A name that matches no branch, such as an empty one,
// draws nothing.
void drawGlyph(Canvas& c, const std::string& glyph, double cx, double cy, double s, Rgba ink) {
    cairo_t* cr = c.cr();
    c.color(ink);
    cairo_set_line_width(cr, s * 0.12);
    if (glyph == "gear") {
        // Each tooth is added to the path in its own turned frame. cairo keeps the path outside
        // the saved state, so the restore undoes the rotation but leaves the tooth, and one fill
        // after the loop paints all eight.
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, a);
            cairo_rectangle(cr, -s * 0.09, -s * 0.48, s * 0.18, s * 0.2);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        // The ring's stroke is 0.12 s wide and so covers 0.26 s to 0.38 s from the centre. The
        // teeth begin at 0.28 s, so they grow out of the ring without a gap.
        c.circle(cx, cy, s * 0.32);
        cairo_stroke(cr);
    } else if (glyph == "trophy") {
        c.polygon({cx - s * 0.3, cy - s * 0.4, cx + s * 0.3, cy - s * 0.4, cx + s * 0.2, cy + s * 0.05, cx - s * 0.2,
                   cy + s * 0.05});
        cairo_fill(cr);
        cairo_rectangle(cr, cx - s * 0.06, cy + s * 0.05, s * 0.12, s * 0.22);
        cairo_rectangle(cr, cx - s * 0.22, cy + s * 0.27, s * 0.44, s * 0.1);
        cairo_fill(cr);
    } else if (glyph == "question") {
        c.text("?", cx, cy, s * 0.85, Align::Center, Face::Bold, ink);
    } else if (glyph == "pause") {
        cairo_rectangle(cr, cx - s * 0.25, cy - s * 0.3, s * 0.17, s * 0.6);
        cairo_rectangle(cr, cx + s * 0.08, cy - s * 0.3, s * 0.17, s * 0.6);
        cairo_fill(cr);
    } else if (glyph == "speaker" || glyph == "mute") {
        // Both variants share this body, which stops at cx + 0.02 s and leaves the right side free
        // for the waves or the cross.
        c.polygon({cx - s * 0.35, cy - s * 0.12, cx - s * 0.18, cy - s * 0.12, cx + s * 0.02, cy - s * 0.32,
                   cx + s * 0.02, cy + s * 0.32, cx - s * 0.18, cy + s * 0.12, cx - s * 0.35, cy + s * 0.12});
        cairo_fill(cr);
        if (glyph == "speaker") {
            for (int i = 1; i <= 2; ++i) {
                cairo_new_sub_path(cr);
                // The two waves have radii of 0.19 s and 0.33 s and open to the right, about 46
                // degrees above and below the middle.
                cairo_arc(cr, cx + s * 0.02, cy, s * 0.14 * i + s * 0.05, -0.8, 0.8);
                cairo_stroke(cr);
            }
        } else {
            cairo_move_to(cr, cx + s * 0.12, cy - s * 0.15);
            cairo_line_to(cr, cx + s * 0.38, cy + s * 0.15);
            cairo_move_to(cr, cx + s * 0.38, cy - s * 0.15);
            cairo_line_to(cr, cx + s * 0.12, cy + s * 0.15);
            cairo_stroke(cr);
        }
    } else if (glyph == "lugnut") {
        std::vector<double> hex;
        // The first corner is at angle 0, so this hexagon points left and right, unlike the
        // sockets in drawPanel, which point up and down.
        for (int i = 0; i < 6; ++i) {
            hex.push_back(cx + s * 0.42 * std::cos(i * M_PI / 3));
            hex.push_back(cy + s * 0.42 * std::sin(i * M_PI / 3));
        }
        c.polygon(hex);
        cairo_fill(cr);
        c.fillCircle(cx, cy, s * 0.16, shade(ink, 0.4));
    } else if (glyph == "arrowdown") {
        c.polygon({cx - s * 0.3, cy - s * 0.1, cx + s * 0.3, cy - s * 0.1, cx, cy + s * 0.3});
        cairo_fill(cr);
        // The shaft ends at cy - 0.07 s, a little below the head's upper edge at cy - 0.1 s, so
        // the two overlap and show no seam.
        cairo_rectangle(cr, cx - s * 0.1, cy - s * 0.35, s * 0.2, s * 0.28);
        cairo_fill(cr);
    } else if (glyph == "plus") {
        // Both bars go into one path and one fill, so a translucent ink covers the crossing once
        // instead of twice.
        cairo_rectangle(cr, cx - s * 0.3, cy - s * 0.08, s * 0.6, s * 0.16);
        cairo_rectangle(cr, cx - s * 0.08, cy - s * 0.3, s * 0.16, s * 0.6);
        cairo_fill(cr);
    } else if (glyph == "menu") {
        for (int i = -1; i <= 1; ++i) cairo_rectangle(cr, cx - s * 0.3, cy + i * s * 0.22 - s * 0.05, s * 0.6, s * 0.1);
        cairo_fill(cr);
    } else if (glyph == "bird" || glyph == "camera") {
        c.text(glyph == "bird" ? "t" : "ig", cx, cy, s * 0.6, Align::Center, Face::Bold, ink);
    } else if (glyph == "check") {
        cairo_move_to(cr, cx - s * 0.3, cy);
        cairo_line_to(cr, cx - s * 0.08, cy + s * 0.25);
        cairo_line_to(cr, cx + s * 0.32, cy - s * 0.25);
        // The tick gets a heavier line than the 0.12 s set at the top.
        cairo_set_line_width(cr, s * 0.14);
        cairo_stroke(cr);
    }
    // Drops whatever path is still pending, even when no branch matched, so that it can't join the
    // caller's next fill or stroke.
    cairo_new_path(cr);
}

// panel: a rounded card; optional title band, body text and positioned labels.
void drawPanel(const ManifestEntry& e, Canvas& c) {
    // The layers are painted in code order: card, title band, stripes, boxes, discs, sockets,
    // emblem, body text, labels. A later one covers an earlier one where they meet, so moving a
    // block changes what ends up on top.
    double w = c.width(), h = c.height();
    Rgba fill = colorParam(e, "fill", panel);
    Rgba border = colorParam(e, "border", panelLight);
    Rgba ink = colorParam(e, "ink", white);
    // The default radius is a quarter of the shorter side, at most 10: a panel 32 points high gets
    // 8, one with a shorter side of 40 or more gets 10.
    double r = e.paramFloat("radius", std::min(10.0, std::min(w, h) / 4));
    double alpha = e.paramFloat("alpha", 1);
    // Scales the fill's own alpha rather than replacing it. The border colour isn't touched, so a
    // faint panel can keep a strong outline.
    fill.a *= alpha;
    c.verticalGradient(0, 0, w, h, r, shade(fill, 1.08), shade(fill, 0.9));
    c.strokeRoundRect(0, 0, w, h, r, border, std::max(1.0, std::min(w, h) / 60));
    double top = 0;
    std::string title = e.param("title");
    if (!title.empty()) {
        // The default band is 30 % of the height, at most 28 points: a 60-point panel gets 18. The
        // title's size follows the band, so a band of 28 gives type of 15.4.
        double band = e.paramFloat("band", std::min(28.0, h * 0.3));
        Rgba accent = colorParam(e, "accent", orange);
        // The band is a plain rectangle, so the clip trims its top corners to the card's curve.
        // The restore has to come before the next drawing, or that would be clipped too.
        cairo_save(c.cr());
        c.roundRect(0, 0, w, h, r);
        cairo_clip(c.cr());
        cairo_rectangle(c.cr(), 0, 0, w, band);
        c.color(accent);
        cairo_fill(c.cr());
        cairo_restore(c.cr());
        c.text(title, w / 2, band / 2, band * 0.55, Align::Center, Face::Bold, colorParam(e, "titleink", navy), w - 12);
        // Only the body text moves down for the band. Stripes, boxes, discs, sockets and emblem
        // count their y from the panel's top edge, title or not.
        top = band;
    }
    std::string stripes = e.param("stripes");  // "y,h;y,h" darker bands (table rows)
    if (!stripes.empty()) {
        std::stringstream ss(stripes);
        std::string item;
        while (std::getline(ss, item, ';')) {
            double sy = std::atof(item.c_str());
            // atof stops at the comma, so "40,22" gives y 40 and height 22. In an item without a
            // comma, npos + 1 wraps to 0 and the height is read from the same number as y.
            double sh = std::atof(item.substr(item.find(',') + 1).c_str());
            c.fillRoundRect(6, sy, w - 12, sh, 4, shade(fill, 0.78));
        }
    }
    std::string boxes = e.param("boxes");  // "x,y,w,h,#colour;..." buttons drawn on the panel
    if (!boxes.empty()) {
        std::stringstream ss(boxes);
        std::string item;
        while (std::getline(ss, item, ';')) {
            // Numbers missing from an item stay 0 and a missing colour stays orange. The fifth
            // part and those after it are read as a colour, the last one winning.
            double v[4] = {0, 0, 0, 0};
            std::stringstream is(item);
            std::string part;
            int n = 0;
            Rgba col = orange;
            while (std::getline(is, part, ',')) {
                if (n < 4)
                    v[n] = std::atof(part.c_str());
                else
                    col = parseColor(part, orange);
                ++n;
            }
            // The shadow sits 1.5 points lower than the box. The radius is the height divided by
            // 2.6, the same ratio as drawButton's default, so a box painted here has the curve of
            // a real button.
            c.fillRoundRect(v[0], v[1] + 1.5, v[2], v[3], v[3] / 2.6, {0, 0, 0, 0.35});
            c.verticalGradient(v[0], v[1], v[2], v[3], v[3] / 2.6, shade(col, 1.18), shade(col, 0.86));
        }
    }
    std::string discs = e.param("discs");  // "x,y,r,#colour;..." round buttons drawn on the panel
    if (!discs.empty()) {
        std::stringstream ss(discs);
        std::string item;
        while (std::getline(ss, item, ';')) {
            double v[3] = {0, 0, 0};
            std::stringstream is(item);
            std::string part;
            int n = 0;
            Rgba col = green;
            while (std::getline(is, part, ',')) {
                if (n < 3)
                    v[n] = std::atof(part.c_str());
                else
                    col = parseColor(part, green);
                ++n;
            }
            // Four stacked circles make the button look raised: shadow, dark rim, face 3 points
            // smaller, and a lighter centre 6 points smaller and shifted up. For radius 30 the
            // face is 27 and the centre 24, raised by 2.4, which still lies inside the face.
            c.fillCircle(v[0], v[1] + 2, v[2], {0, 0, 0, 0.35});
            c.fillCircle(v[0], v[1], v[2], shade(col, 0.6));
            c.fillCircle(v[0], v[1], v[2] - 3, col);
            c.fillCircle(v[0], v[1] - v[2] * 0.08, v[2] - 6, shade(col, 1.12));
        }
    }
    std::string sockets = e.param("sockets");  // "x,y,r;...": empty nut slots (dim hexagon outlines)
    if (!sockets.empty()) {
        std::stringstream ss(sockets);
        std::string item;
        while (std::getline(ss, item, ';')) {
            double v[3] = {0, 0, 0};
            std::stringstream is(item);
            std::string part;
            // The count is tested before the read, so parts after the third are ignored and
            // missing ones stay 0.
            for (int n = 0; n < 3 && std::getline(is, part, ','); ++n) v[n] = std::atof(part.c_str());
            std::vector<double> hex;
            for (int i = 0; i < 6; ++i) {
                // Starting at 30 degrees puts corners at the top and bottom, the same way round as
                // the nuts drawNut makes, so a nut picture lines up with its empty slot.
                double a = M_PI / 6 + i * M_PI / 3;
                hex.push_back(v[0] + v[2] * std::cos(a));
                hex.push_back(v[1] + v[2] * std::sin(a));
            }
            c.polygon(hex);
            c.color(shade(fill, 1.18));
            // Keeps the path for the outline below; a plain fill would clear it and the stroke
            // would have nothing to draw.
            cairo_fill_preserve(c.cr());
            c.color(shade(fill, 1.45));
            cairo_set_line_width(c.cr(), 1.5);
            cairo_stroke(c.cr());
            c.fillCircle(v[0], v[1], v[2] * 0.4, shade(fill, 0.7));
        }
    }
    std::string emblem = e.param("emblem");  // "glyph@x,y,size,#colour": a large glyph on a disc
    if (!emblem.empty()) {
        size_t at = emblem.find('@');
        // Without an '@' the list is empty and the whole string is the glyph name, so "trophy"
        // alone works with the defaults below.
        std::stringstream is(emblem.substr(at == std::string::npos ? emblem.size() : at + 1));
        std::string part;
        // The third value is the disc's diameter, by default a third of the shorter side. A 300 by
        // 180 panel gives 60: a disc of radius 30 in the middle, with a glyph of size 36.
        double v[3] = {w / 2, h / 2, std::min(w, h) / 3};
        Rgba col = orange;
        for (int n = 0; std::getline(is, part, ','); ++n) {
            if (n < 3)
                v[n] = std::atof(part.c_str());
            else
                col = parseColor(part, orange);
        }
        c.fillCircle(v[0], v[1], v[2] / 2, shade(fill, 0.75));
        // The 2-point line is centred 1 point inside the disc, so its outer edge meets the disc's
        // edge exactly.
        c.circle(v[0], v[1], v[2] / 2 - 1);
        c.color(col);
        cairo_set_line_width(c.cr(), 2);
        cairo_stroke(c.cr());
        drawGlyph(c, emblem.substr(0, at), v[0], v[1], v[2] * 0.6, col);
    }
    // The text area keeps 6 points clear below the title band and above the lower edge. In a panel
    // 200 high with a band of 28 it runs from 34 to 194.
    std::string body = e.param("text");
    if (!body.empty())
        c.textBlock(body, 10, top + 6, w - 20, h - top - 12, e.paramFloat("size", 14), Align::Center, Face::Bold, ink);
    drawLabels(c, e.param("labels"), ink, e.paramFloat("labelsize", 11));
}

// button: a pill with a caption; state up / down (pressed) / on / off.
void drawButton(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    std::string state = e.param("state", "up");
    Rgba fill = colorParam(e, "fill", orange);
    Rgba ink = colorParam(e, "ink", white);
    if (state == "down") fill = shade(fill, 0.72);
    // The off state replaces both colours, so the entry's own fill and ink have no effect here.
    // The states up and on have no branch and look the same unless the entry gives them different
    // colours.
    if (state == "off") {
        fill = {0.30, 0.33, 0.36, 1};
        ink = {0.62, 0.66, 0.70, 1};
    }
    double r = e.paramFloat("radius", h / 2.6);
    // The inset leaves room for the shadow inside the picture. At a height of 36 it is 2: the pill
    // runs from 2 to 32.5 and its shadow from 3.5 to 35.5, so 3 points of shadow show below.
    double inset = e.paramFloat("inset", std::max(1.0, h / 18));
    // `insetright`: extra clear room at the right end, for a button the game places partly past
    // the window's right edge (the pill and its caption stay in view).
    double left = inset, right = w - inset - e.paramFloat("insetright", 0);
    double bw = right - left;
    // A pressed button moves its pill, outline, glyph and text down by a point while the shadow
    // stays put, so it seems to sink. Anything new drawn on the pill needs dy as well.
    double dy = state == "down" ? 1.0 : 0.0;
    c.fillRoundRect(left, inset + 1.5, bw, h - 2 * inset, r, {0, 0, 0, 0.35});
    c.verticalGradient(left, inset + dy, bw, h - 2 * inset - 1.5, r, shade(fill, 1.18), shade(fill, 0.86));
    c.strokeRoundRect(left, inset + dy, bw, h - 2 * inset - 1.5, r, shade(fill, 0.6), std::max(1.0, h / 24));
    std::string caption = e.param("caption");
    std::string glyph = e.param("glyph");
    double textSize = e.paramFloat("textsize", h * 0.42);
    // The caption is centred in the room the glyph leaves and never runs past the pill.
    double textLeft = left + 4, textRight = right - 4;
    if (!glyph.empty()) {
        double gs = e.paramFloat("glyphsize", h * 0.55);
        // The glyph sits half the height in from the pill's end, or 22 % of the width on a narrow
        // pill, but keeps at least 4 points clear. For a 124 by 36 button, left is 2, the glyph
        // size 19.8 and its centre 20; the caption then gets from about 30 to 118.
        double gx = left + std::max(gs * 0.5 + 4, std::min(h * 0.5, bw * 0.22));
        drawGlyph(c, glyph, gx, h / 2 + dy, gs, ink);
        textLeft = gx + gs * 0.4 + 2;
    }
    double cx = (textLeft + textRight) / 2, room = textRight - textLeft;
    std::string sub = e.param("sub");
    if (sub.empty()) {
        c.text(caption, cx, h / 2 + dy - 0.5, textSize, Align::Center, Face::Bold, ink, room);
    } else {
        // With a second line, the caption moves up to 40 % of the height and the smaller line goes
        // at 74 %. The caption's size isn't reduced for it, so a tall text may need its own
        // textsize.
        c.text(caption, cx, h * 0.40 + dy, textSize, Align::Center, Face::Bold, ink, room);
        c.text(sub, cx, h * 0.74 + dy, textSize * 0.55, Align::Center, Face::Regular, ink, room);
    }
}

// bar: a top or bottom bar; `back=left|right` marks the 90-point back hot spot at that end;
// `covered=N`: the hub's left column hides the bar's first N points, so the caption is centred in
// the rest.
void drawBar(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba fill = colorParam(e, "fill", navy);
    Rgba accent = colorParam(e, "accent", orange);
    bool bottom = e.param("edge") == "bottom";
    c.verticalGradient(0, 0, w, h, 0, shade(fill, 1.25), shade(fill, 0.9));
    // The accent line lies on the edge that faces the screen's content: the upper edge of a bottom
    // bar, the lower edge of a top bar.
    cairo_rectangle(c.cr(), 0, bottom ? 0 : h - 3, w, 3);
    c.color(accent);
    cairo_fill(c.cr());
    std::string back = e.param("back");
    double left = 0, right = w;
    if (back == "left" || back == "right") {
        // The pill keeps 6 points from the bar's end and is 78 wide, so it covers 6 to 84, or the
        // mirror of that, inside the 90 points taken from the caption below.
        double x0 = back == "left" ? 6 : w - 84;
        c.fillRoundRect(x0, h * 0.2, 78, h * 0.6, h * 0.3, shade(fill, 1.6));
        c.text(back == "left" ? "< BACK" : "BACK >", x0 + 39, h / 2, h * 0.3, Align::Center, Face::Bold, white, 70);
        if (back == "left")
            left = 90;
        else
            right = w - 90;
    }
    // The larger of the two wins, they aren't added: with a back spot of 90 and 199 points
    // covered, the caption's room starts at 199.
    left = std::max(left, double(e.paramFloat("covered", 0)));
    std::string caption = e.param("caption");
    // In a bar 480 wide with the back spot on the left, the caption is centred at 285 and may be
    // 378 wide.
    c.text(caption, (left + right) / 2, h / 2, e.paramFloat("textsize", h * 0.45), Align::Center, Face::Bold,
           colorParam(e, "ink", white), right - left - 12);
}

// row: one list row (names are drawn by the game in black, so the card is light).
void drawRow(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba stripe = colorParam(e, "accent", green);
    Rgba fill = colorParam(e, "fill", white);
    c.fillRoundRect(3, 4, w - 6, h - 6, 8, {0, 0, 0, 0.3});
    // The card spans 2 to h - 4, which puts its middle at h / 2 - 1. The disc and the chevron's
    // tip use that value, so changing the card's height means moving them too.
    c.verticalGradient(2, 2, w - 4, h - 6, 8, fill, shade(fill, 0.9));
    // The clip rounds the stripe's left corners to match the card. It is lifted again before the
    // disc and chevron are drawn.
    cairo_save(c.cr());
    c.roundRect(2, 2, w - 4, h - 6, 8);
    cairo_clip(c.cr());
    cairo_rectangle(c.cr(), 2, 2, 8, h - 6);
    c.color(stripe);
    cairo_fill(c.cr());
    cairo_restore(c.cr());
    // The initial sits 42 points right of the row's left edge.
    c.fillCircle(42, h / 2 - 1, std::min(20.0, h / 2 - 6), shade(stripe, 1.55));
    std::string caption = e.param("caption");
    if (!caption.empty()) c.text(caption, w / 2, h / 2, h * 0.34, Align::Center, Face::Bold, navy, w - 100);
    // Chevron at the right end: the row opens something.
    cairo_move_to(c.cr(), w - 24, h / 2 - 9);
    cairo_line_to(c.cr(), w - 15, h / 2 - 1);
    cairo_line_to(c.cr(), w - 24, h / 2 + 7);
    cairo_set_line_width(c.cr(), 3);
    c.color(shade(stripe, 0.8));
    cairo_stroke(c.cr());
}

// icon: a rounded square with a glyph and a small caption under it.
void drawIcon(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba fill = colorParam(e, "fill", panelLight);
    Rgba ink = colorParam(e, "ink", white);
    bool round = e.param("shape") == "round";
    if (round) {
        c.fillCircle(w / 2, h / 2 + 1, std::min(w, h) / 2 - 1, {0, 0, 0, 0.35});
        c.fillCircle(w / 2, h / 2, std::min(w, h) / 2 - 1.5, fill);
    } else {
        c.fillRoundRect(1, 2, w - 2, h - 2, std::min(w, h) / 5, {0, 0, 0, 0.35});
        c.verticalGradient(1, 1, w - 2, h - 3, std::min(w, h) / 5, shade(fill, 1.2), shade(fill, 0.85));
    }
    std::string caption = e.param("caption");
    // Without a caption the glyph takes 70 % of the shorter side and sits in the middle. With one
    // it shrinks and moves up: on a 60 by 60 icon it is 33 at y 25.2, so it ends near 42, above
    // the caption centred at 49.2.
    double gs = caption.empty() ? std::min(w, h) * 0.7 : std::min(w, h) * 0.55;
    double gy = caption.empty() ? h / 2 : h * 0.42;
    drawGlyph(c, e.param("glyph"), w / 2, gy, gs, ink);
    if (!caption.empty()) c.text(caption, w / 2, h * 0.82, h * 0.17, Align::Center, Face::Bold, ink, w - 4);
}

// field: an input field frame with its label in small type at the top left.
// field: an entry field. With labelw, the caption stands in a dark tab of that width on the left
// and the white entry area fills the rest (an edit box laid over it shows the typed text there).
void drawField(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    // Zero, the default, means no tab; the caption then goes in small type in the corner, by the
    // last line of this function.
    double tab = e.paramFloat("labelw", 0);
    c.fillRoundRect(0, 0, w, h, 6, {1, 1, 1, 0.92});
    std::string label = e.param("caption");
    if (tab > 0) {
        c.fillRoundRect(0, 0, tab, h, 6, {0.13, 0.20, 0.29, 1});
        if (!label.empty()) c.text(label, tab / 2, h / 2, 11, Align::Center, Face::Bold, white, tab - 8);
    }
    // The outline comes after the tab, or the tab would cover its left part.
    c.strokeRoundRect(0, 0, w, h, 6, colorParam(e, "accent", orange), 1.5);
    if (tab <= 0 && !label.empty()) c.text(label, 8, 6, 6.5, Align::Left, Face::Bold, grey);
}

// card: a tutorial prompt: title band, what to do, and a hint line.
void drawCard(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba accent = colorParam(e, "accent", orange);
    c.fillRoundRect(3, 5, w - 6, h - 6, 14, {0, 0, 0, 0.45});
    c.verticalGradient(2, 2, w - 4, h - 6, 14, {0.14, 0.21, 0.30, 0.96}, {0.09, 0.14, 0.20, 0.96});
    c.strokeRoundRect(2, 2, w - 4, h - 6, 14, accent, 2.5);
    // The band only reserves height for the title: it has no fill of its own, just the title in
    // the accent colour.
    double band = 34;
    c.text(e.param("title"), w / 2, 2 + band / 2 + 2, 17, Align::Center, Face::Bold, accent, w - 30);
    std::string hint = e.param("hint", "Tap anywhere to go on");
    double hintH = hint.empty() ? 0 : 22;
    // An empty hint gives its 22 points to the text. On a card 200 high the text starts at 38 and
    // ends at 170 with a hint, at 192 without.
    c.textBlock(e.param("text"), 18, band + 4, w - 36, h - band - hintH - 12, e.paramFloat("size", 14), Align::Center,
                Face::Regular, white);
    if (!hint.empty()) c.text(hint, w / 2, h - 18, 9.5, Align::Center, Face::Bold, grey, w - 30);
}

// Paints two rows of squares from (x, y), black at the top left. Columns are whole squares, so the
// last may pass x + w: a width of 100 with squares of 11 paints 110. sq must be above zero, since
// the loop ends only once i * sq reaches w.
void checkerStrip(Canvas& c, double x, double y, double w, double sq) {
    for (int i = 0; i * sq < w; ++i)
        for (int j = 0; j < 2; ++j) {
            cairo_rectangle(c.cr(), x + i * sq, y + j * sq, sq, sq);
            c.color(((i + j) % 2) ? white : black);
            cairo_fill(c.cr());
        }
}

// screen: full-window pictures (logo, splash, loading, hub and results backgrounds).
void drawScreen(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    std::string style = e.param("style");
    // The gradient is painted for each style; a style that matches no branch below leaves just
    // this background.
    c.verticalGradient(0, 0, w, h, 0, colorParam(e, "top", {0.12, 0.18, 0.26, 1}), colorParam(e, "bottom", navy));
    cairo_t* cr = c.cr();
    if (style == "logo" || style == "splash" || style == "loading") {
        // Speed lines behind the name.
        for (int i = 0; i < 9; ++i) {
            // Lengths repeat after four lines and opacities after three, so no two of the nine
            // lines share both and the pattern looks uneven while staying the same in each build.
            cairo_rectangle(cr, 0, h * 0.22 + i * 11, w * (0.3 + 0.07 * (i % 4)), 3);
            c.color({1, 1, 1, 0.05 + 0.02 * (i % 3)});
            cairo_fill(cr);
        }
        checkerStrip(c, 0, h - 22, w, 11);
        // A tire as the "o".
        double cx = w / 2, cy = h * (style == "loading" ? 0.40 : 0.42);
        c.text(e.param("caption", "TORVALO"), cx, cy, h * 0.2, Align::Center, Face::Bold, white, w * 0.85);
        c.text(e.param("sub"), cx, cy + h * 0.17, h * 0.065, Align::Center, Face::Bold, orange, w * 0.8);
        // Five dots on a circle of radius 26, like the nuts on a wheel. The angle starts at the
        // top, where the one orange dot is.
        if (style == "loading") {
            for (int i = 0; i < 5; ++i) {
                double a = -M_PI / 2 + i * 2 * M_PI / 5;
                c.fillCircle(cx + 26 * std::cos(a), h * 0.78 + 26 * std::sin(a), 7, i == 0 ? orange : yellow);
            }
        }
        std::string foot = e.param("foot");
        if (!foot.empty()) c.text(foot, cx, h - 40, 10, Align::Center, Face::Regular, grey);
    } else if (style == "hub") {
        // Social strip (140 points, off screen until opened), the left column, then the screen area.
        double strip = e.paramFloat("strip", 140), column = e.paramFloat("column", 199);
        // With the default widths the strip covers 0 to 140 and the column 140 to 339, its orange
        // edge being the last 2 points. The screen area begins at 339.
        cairo_rectangle(cr, 0, 0, strip, h);
        c.color({0.06, 0.09, 0.13, 1});
        cairo_fill(cr);
        c.text("FOLLOW US", strip / 2, 40, 12, Align::Center, Face::Bold, orange);
        // Label positions count from the picture's left edge. The column is painted next, so a
        // label that runs past the strip is cut off there.
        drawLabels(c, e.param("labels"), white, 10);
        cairo_rectangle(cr, strip, 0, column, h);
        c.color({0.10, 0.15, 0.22, 1});
        cairo_fill(cr);
        cairo_rectangle(cr, strip + column - 2, 0, 2, h);
        c.color(orange);
        cairo_fill(cr);
        // The heading is centred 10 points right of the column's middle, and its width limit is
        // reduced so that it stays clear of the orange edge: by default at most 149 wide around
        // 249.5, so it ends by 324.
        c.text("TORVALO", strip + column / 2 + 10, 30, 24, Align::Center, Face::Bold, white, column - 50);
        c.text("PIT CREW CHALLENGE", strip + column / 2 + 10, 52, 8.5, Align::Center, Face::Bold, orange, column - 40);
        checkerStrip(c, strip, h - 8, column - 2, 4);
        // Faint grid on the screen area.
        for (double x = strip + column; x < w; x += 24) {
            cairo_rectangle(cr, x, 0, 1, h);
            c.color({1, 1, 1, 0.03});
            cairo_fill(cr);
        }
    } else if (style == "results") {
        // The header strip is painted even when there is no caption.
        cairo_rectangle(cr, 0, 0, w, 20);
        c.color({0.05, 0.08, 0.12, 1});
        cairo_fill(cr);
        c.text(e.param("caption"), w / 2, 11, 10, Align::Center, Face::Bold, orange);
        checkerStrip(c, 0, h - 8, w, 4);
    }
}

}  // namespace

// Returns true when the kind belongs to this set and false, with the canvas untouched, when it
// doesn't, the same contract as drawPitKind. A new kind needs its branch here before the final
// else.
bool drawUiKind(const ManifestEntry& e, Canvas& c) {
    const std::string& k = e.kind;
    if (k == "panel")
        drawPanel(e, c);
    else if (k == "button")
        drawButton(e, c);
    else if (k == "bar")
        drawBar(e, c);
    else if (k == "row")
        drawRow(e, c);
    else if (k == "icon")
        drawIcon(e, c);
    else if (k == "field")
        drawField(e, c);
    else if (k == "card")
        drawCard(e, c);
    else if (k == "screen")
        drawScreen(e, c);
    else if (k == "transparent") { /* a hit area: nothing is drawn */
    } else
        return false;
    // A transparent entry gets here too: it counts as handled, so its empty picture isn't taken
    // for an unknown kind.
    return true;
}

}  // namespace assetgen
