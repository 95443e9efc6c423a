// Pit stop pieces: tires, nuts, air gun, jack, gas can, gauge, trouble makers, pit backgrounds.
#include <cmath>
#include <cstdlib>

#include "Art.h"

namespace assetgen {

namespace {

using namespace palette;

// Lug positions relative to the wheel centre, in points, x right and y up. They mirror the nut
// pattern the pit stop lays out around the wheel position (one nut 31.5 up, the others on the
// same pentagon), so a nut always sits on a stud.
const double kLugs[5][2] = {{0, 31.5}, {-32, 11.5}, {-19.5, -26.5}, {20, -26.5}, {32.5, 12}};

void drawTire(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    double cx = w / 2, cy = h / 2, R = std::min(w, h) / 2 - 1;
    std::string variant = e.param("variant", "still");
    c.fillCircle(cx, cy, R, {0.10, 0.10, 0.11, 1});
    // Tread blocks around the edge.
    for (int i = 0; i < 36; ++i) {
        double a = i * M_PI / 18;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -2.5, -R, 5, 6);
        cairo_restore(cr);
    }
    c.color({0.18, 0.18, 0.2, 1});
    cairo_fill(cr);
    c.circle(cx, cy, R * 0.86);
    c.color({0.22, 0.22, 0.24, 1});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (variant == "new") {
        // A yellow sidewall band tells the fresh tire apart. No lettering: the left side shows
        // the tire mirrored.
        c.circle(cx, cy, R * 0.77);
        c.color(yellow);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    double rim = R * 0.63;
    Rgba rimColor = variant == "new" ? Rgba{0.92, 0.82, 0.35, 1} : steel;
    c.fillCircle(cx, cy, rim, shade(rimColor, 0.8));
    c.fillCircle(cx, cy, rim * 0.92, rimColor);
    if (variant == "spinning") {
        // Motion blur: rings instead of studs and spokes.
        for (int i = 0; i < 6; ++i) {
            c.circle(cx, cy, rim * (0.3 + 0.1 * i));
            c.color({0.3, 0.32, 0.35, 0.5});
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, R * 0.75, i * 2.1, i * 2.1 + 1.2);
            c.color({1, 1, 1, 0.18});
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        return;
    }
    // Spokes between the studs.
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + M_PI / 5 + i * 2 * M_PI / 5;
        cairo_move_to(cr, cx + rim * 0.35 * std::cos(a), cy + rim * 0.35 * std::sin(a));
        cairo_line_to(cr, cx + rim * 0.85 * std::cos(a), cy + rim * 0.85 * std::sin(a));
    }
    c.color(shade(rimColor, 0.65));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    c.fillCircle(cx, cy, 17, shade(rimColor, 0.7));
    c.fillCircle(cx, cy, 11, shade(rimColor, 0.5));
    for (auto& lug : kLugs) {
        double x = cx + lug[0], y = cy - lug[1];
        c.fillCircle(x, y, 7, shade(rimColor, 0.55));
        c.fillCircle(x, y, 4, {0.25, 0.25, 0.27, 1});
    }
}

void drawNut(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    Rgba fill = colorParam(e, "fill", yellow);
    std::vector<double> hex, inner;
    for (int i = 0; i < 6; ++i) {
        double a = M_PI / 6 + i * M_PI / 3;
        hex.push_back(cx + r * std::cos(a));
        hex.push_back(cy + r * std::sin(a));
    }
    c.polygon(hex);
    c.color(shade(fill, 0.6));
    cairo_fill(c.cr());
    for (int i = 0; i < 6; ++i) {
        double a = M_PI / 6 + i * M_PI / 3;
        inner.push_back(cx + (r - 2) * std::cos(a));
        inner.push_back(cy - 0.5 + (r - 2) * std::sin(a));
    }
    c.polygon(inner);
    c.color(fill);
    cairo_fill(c.cr());
    c.fillCircle(cx, cy, r * 0.45, shade(fill, 0.7));
    c.fillCircle(cx, cy, r * 0.25, {0.15, 0.15, 0.16, 1});
    c.fillCircle(cx - r * 0.35, cy - r * 0.4, r * 0.15, {1, 1, 1, 0.5});
}

// Air gun: an impact wrench on its side; the left 40 points are the hose, which the tighten
// button overlaps.
void drawAirGun(const ManifestEntry&, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    cairo_move_to(cr, 0, h - 8);
    cairo_curve_to(cr, 30, h - 6, 50, h, 88, h - 4);
    c.color({0.15, 0.15, 0.17, 1});
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    c.fillRoundRect(78, h * 0.45, 26, h * 0.55 - 2, 6, {0.18, 0.18, 0.2, 1});                  // grip
    c.verticalGradient(52, 8, w - 92, h * 0.48, 10, shade(yellow, 1.15), shade(yellow, 0.8));  // body
    c.strokeRoundRect(52, 8, w - 92, h * 0.48, 10, shade(yellow, 0.55), 1.5);
    c.fillRoundRect(w - 42, 13, 22, h * 0.3, 3, {0.25, 0.26, 0.28, 1});  // anvil
    c.fillRoundRect(w - 22, 10, 20, h * 0.36, 4, steel);                 // socket
    c.text("AIR GUN", 52 + (w - 92) / 2, 8 + h * 0.24, 9, Align::Center, Face::Bold, navy);
    c.text("tap to switch", 52 + (w - 92) / 2, h - 6, 6.5, Align::Center, Face::Bold, white);
}

// Jack handle: the grip at the top and the shaft, pulled down to pump. Only the top 158 points are
// drawn: the shaft's lower end always hides in the pump body (iphoneJackBase.png), which stands
// still on the ground, so the handle never slides under the heads-up display.
void drawJack(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width();
    bool left = e.param("side") == "left";
    if (left) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    double sx = w * 0.55, shaftEnd = 158;
    c.fillRoundRect(sx - 6, 30, 12, shaftEnd - 30, 5, steel);
    cairo_rectangle(cr, sx - 2, 34, 3, shaftEnd - 38);
    c.color({1, 1, 1, 0.5});
    cairo_fill(cr);
    c.fillRoundRect(sx - 20, 4, 40, 34, 10, red);  // grip
    c.fillRoundRect(sx - 20, 4, 40, 10, 5, shade(red, 1.3));
    cairo_identity_matrix(cr);
    cairo_scale(cr, 2, 2);
    // Caption and arrow are not mirrored, so they read on both sides.
    double ax = left ? w - sx : sx;
    c.fillRoundRect(ax - 22, 46, 44, 16, 5, {0.05, 0.08, 0.12, 0.8});
    c.text("PUMP", ax, 54, 9, Align::Center, Face::Bold, white, 40);
    c.polygon({ax - 12, 68, ax + 12, 68, ax, 84});
    c.color(yellow);
    cairo_fill(cr);
}

// The jack's pump body on the ground, drawn for the right side (the left side shows it mirrored,
// so it carries no lettering); the handle's shaft goes into its top at 55 % of its width.
void drawJackBase(const ManifestEntry&, Canvas& c) {
    double w = c.width(), h = c.height();
    // The body covers the shaft's whole stroke: from just under the collar to 2 points above the
    // picture's lower edge.
    c.fillRoundRect(2, 6, w - 4, h - 8, 8, shade(red, 0.8));
    c.fillRoundRect(6, 10, w - 12, 12, 5, shade(red, 1.1));
    c.fillRoundRect(w * 0.55 - 10, 0, 20, 12, 4, shade(steel, 0.7));  // shaft collar
    c.fillCircle(16, h - 9, 8, black);
    c.fillCircle(w - 16, h - 9, 8, black);
    c.fillCircle(16, h - 9, 3, steel);
    c.fillCircle(w - 16, h - 9, 3, steel);
}

// The jack's lifting post: a pad on top that meets the car's sill, a steel ram below.
void drawJackSaddle(const ManifestEntry&, Canvas& c) {
    double w = c.width(), h = c.height();
    c.fillRoundRect(w * 0.5 - 7, 8, 14, h - 8, 3, steel);
    c.fillRoundRect(w * 0.5 - 3, 10, 4, h - 12, 2, {1, 1, 1, 0.45});
    c.fillRoundRect(0, 0, w, 10, 3, {0.15, 0.15, 0.17, 1});  // rubber pad
}

// A soft glow, brightest along a rounded outline just inside the picture's edge.
void drawGlow(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba col = colorParam(e, "fill", yellow);
    for (int i = 0; i < 6; ++i) {
        double inset = 1 + i * 2.2;
        c.strokeRoundRect(inset, inset, w - 2 * inset, h - 2 * inset, 12, {col.r, col.g, col.b, 0.85 - i * 0.13}, 3);
    }
}

// Gas can: a tall red fuel can with its nozzle low on its left side; the nozzle tip is at (tipx,
// tipy) from the top left, which is 30 points left of and 64 points below the picture's centre.
// Its lower half shows while it waits at the top edge, so its captions are drawn there. The ghost
// variant is the can's outline, shown where the can pours, with a glowing ring on the filler cap
// under the tip.
void drawGasCan(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    bool glow = e.param("glow") == "1";
    bool ghost = e.param("ghost") == "1";
    double tipx = e.paramFloat("tipx", 18), tipy = e.paramFloat("tipy", h);
    double left = 28, top = 8, bottom = h - 4, bw = w - 32;
    auto nozzle = [&] {
        cairo_move_to(cr, left + 6, tipy - 40);
        cairo_curve_to(cr, left - 6, tipy - 34, tipx + 2, tipy - 18, tipx, tipy - 5);
    };
    if (ghost) {
        c.roundRect(left, top, bw, bottom - top, 12);
        c.color({1, 1, 1, 0.18});
        cairo_fill_preserve(cr);
        const double dash[] = {6, 4};
        cairo_set_dash(cr, dash, 2, 0);
        c.color({1, 1, 1, 0.95});
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        nozzle();
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        for (int i = 4; i >= 0; --i) {
            c.circle(tipx, tipy - 4, 9 + i * 2.2);
            c.color({1, 0.85, 0.2, 0.9 - i * 0.18});
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
        return;
    }
    if (glow) {
        for (int i = 6; i >= 1; --i) {
            c.fillRoundRect(left - 2 - i * 1.5, top - i * 1.5, bw + 4 + i * 3, bottom - top + i * 3, 14,
                            {1, 0.85, 0.2, 0.07 * (7 - i)});
        }
    }
    Rgba body = glow ? Rgba{1, 0.55, 0.2, 1} : red;
    nozzle();
    cairo_set_line_width(cr, 8);
    c.color({0.2, 0.2, 0.22, 1});
    cairo_stroke(cr);
    c.fillCircle(tipx, tipy - 4, 4, {0.12, 0.12, 0.12, 1});
    c.verticalGradient(left, top, bw, bottom - top, 12, shade(body, 1.15), shade(body, 0.8));
    c.strokeRoundRect(left, top, bw, bottom - top, 12, shade(body, 0.55), 2);
    // Handle at the top and ribs down the body.
    c.fillRoundRect(w * 0.5, 0, w * 0.36, 16, 6, shade(body, 0.7));
    c.fillRoundRect(w * 0.55, 4, w * 0.26, 7, 3, {0, 0, 0, 0.5});
    for (double y = top + 30; y < bottom - 20; y += 44) {
        cairo_rectangle(cr, left + 6, y, bw - 12, 3);
        c.color({0, 0, 0, 0.12});
        cairo_fill(cr);
    }
    double mid = h / 2;
    c.text(glow ? "FUELING" : "GAS", left + bw / 2, mid + 24, glow ? 12 : 18, Align::Center, Face::Bold, white, bw - 8);
    c.text(glow ? "" : "drag up to", left + bw / 2, bottom - 34, 7.5, Align::Center, Face::Bold, white, bw - 8);
    c.text(glow ? "" : "the FUEL cap", left + bw / 2, bottom - 22, 7.5, Align::Center, Face::Bold, white, bw - 8);
}

// The gauge's frame sits in the window's top-right corner: it is open at the right end (drawn on
// past the picture's edge), so the percentage right of the track has no border under it.
void drawGaugeHud(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    c.fillRoundRect(0, 0, w + 20, h, 8, {0.05, 0.08, 0.12, e.paramFloat("alpha", 0.5)});
    c.strokeRoundRect(0.75, 0.75, w + 20, h - 1.5, 8, orange, 1.5);
    c.text(e.param("caption", "FUEL 1"), 26, h / 2, 8.5, Align::Center, Face::Bold, orange, 42);
    // Frame around the gauge track (centred 12.5 points right of the picture's centre).
    double bw = e.paramFloat("barw", 90), bh = e.paramFloat("barh", 14);
    double bx = w / 2 + 12.5 - bw / 2, by = h / 2 - bh / 2;
    c.strokeRoundRect(bx - 2, by - 2, bw + 4, bh + 4, 4, grey, 1);
}

void drawGaugeBar(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    if (e.param("variant") == "fill") {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.2, 0.15, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.97, 0.77, 0.19, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.75, 0.35, 1);
        c.roundRect(0, 0, w, h, 3);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
        cairo_rectangle(c.cr(), 0, 1.5, w, 2.5);
        c.color({1, 1, 1, 0.35});
        cairo_fill(c.cr());
    } else {
        c.fillRoundRect(0, 0, w, h, 3, {0.16, 0.18, 0.2, e.paramFloat("alpha", 1)});
        for (int i = 1; i < 10; ++i) {
            cairo_rectangle(c.cr(), w * i / 10.0, h * 0.55, 0.8, h * 0.45);
            c.color({1, 1, 1, 0.25});
            cairo_fill(c.cr());
        }
    }
}

void puff(Canvas& c, double cx, double cy, double r, Rgba col) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, col.a);
    cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 0);
    c.circle(cx, cy, r);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
}

void drawDust(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    Rgba col = colorParam(e, "fill", {0.45, 0.36, 0.28, 0.85});
    const double spots[7][3] = {{0.5, 0.5, 0.42},   {0.3, 0.4, 0.25},  {0.7, 0.38, 0.26}, {0.35, 0.7, 0.25},
                                {0.68, 0.68, 0.27}, {0.5, 0.25, 0.22}, {0.5, 0.78, 0.2}};
    for (auto& s : spots) puff(c, w * s[0], h * s[1], std::min(w, h) * s[2], col);
}

void drawSmoke(const ManifestEntry&, Canvas& c) {
    double w = c.width(), h = c.height();
    puff(c, w / 2, h / 2, std::min(w, h) / 2, {1, 1, 1, 0.9});
}

void drawSign(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    c.fillRoundRect(0, 0, w, h, 6, black);
    cairo_save(cr);
    c.roundRect(2, 2, w - 4, h - 4, 5);
    cairo_clip(cr);
    for (double x = -h; x < w + h; x += 16) {
        c.polygon({x, h, x + 8, h, x + 8 + h, 0, x + h, 0});
        c.color(yellow);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    c.fillRoundRect(10, h * 0.2, w - 20, h * 0.6, 4, black);
    c.text(e.param("caption", "TROUBLE!"), w / 2, h / 2, h * 0.34, Align::Center, Face::Bold, yellow, w - 26);
}

// Windshield glass: clean, dirty (mud that the wiper takes off) or glowing (just cleaned).
void drawWindshield(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    std::string state = e.param("state", "clean");
    std::vector<double> glass = {w * 0.08, 4, w * 0.92, 4, w - 2, h - 2, 2, h - 2};
    c.polygon(glass);
    c.color({0.12, 0.12, 0.13, 1});
    cairo_fill(cr);
    std::vector<double> inner = {w * 0.08 + 6, 10, w * 0.92 - 6, 10, w - 12, h - 8, 12, h - 8};
    c.polygon(inner);
    if (state == "dirty") {
        c.color({0.42, 0.33, 0.22, 0.95});
        cairo_fill(cr);
        for (int i = 0; i < 40; ++i) {
            double x = 20 + std::fmod(i * 97.3, w - 40), y = 16 + std::fmod(i * 53.1, h - 30);
            puff(c, x, y, 8 + std::fmod(i * 7.7, 18), {0.30, 0.22, 0.14, 0.8});
        }
        c.text("WIPE IT CLEAN", w / 2, h / 2, 20, Align::Center, Face::Bold, {1, 1, 1, 0.55});
        return;
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    bool glowing = state == "glow";
    cairo_pattern_add_color_stop_rgba(p, 0, 0.55, 0.75, 0.9, glowing ? 1 : 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.25, 0.45, 0.65, glowing ? 1 : 0.85);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 3; ++i) {
        c.polygon({w * (0.2 + 0.22 * i), 12, w * (0.28 + 0.22 * i), 12, w * (0.18 + 0.22 * i), h - 10,
                   w * (0.10 + 0.22 * i), h - 10});
        c.color({1, 1, 1, glowing ? 0.45 : 0.18});
        cairo_fill(cr);
    }
    if (glowing) puff(c, w / 2, h / 2, w * 0.45, {1, 1, 1, 0.6});
}

void drawTarget(const ManifestEntry&, Canvas& c) {
    double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    for (int i = 0; i < 3; ++i) {
        c.circle(cx, cy, r * (1 - 0.3 * i));
        c.color(i % 2 ? white : red);
        cairo_set_line_width(c.cr(), 4);
        cairo_stroke(c.cr());
    }
    c.fillCircle(cx, cy, r * 0.2, red);
}

void drawWiper(const ManifestEntry&, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    // The pit stop shows the wiper mirrored (it belongs to the left side), so the picture is
    // drawn mirrored: on screen the handle is to the upper right, the rubber blade along the
    // lower left (the end that leads down the stroke), and the caption reads.
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
    c.fillRoundRect(w * 0.45, 4, w * 0.5, h * 0.32, h * 0.16, orange);
    c.text("DRAG", w * 0.70, 4 + h * 0.16, 9, Align::Center, Face::Bold, navy);
    cairo_move_to(cr, w * 0.55, h * 0.36);
    cairo_line_to(cr, w * 0.35, h * 0.66);
    c.color(steel);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    c.fillRoundRect(4, h * 0.62, w * 0.62, h * 0.18, 4, steel);
    c.fillRoundRect(4, h * 0.78, w * 0.62, h * 0.14, 3, black);
}

void drawSpinner(const ManifestEntry&, Canvas& c) {
    double w = c.width(), h = c.height();
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        c.fillCircle(w / 2 + std::cos(a) * w * 0.36, h / 2 + std::sin(a) * h * 0.36, w * 0.08,
                     {0.97, 0.77, 0.19, 0.25 + 0.09 * i});
    }
    c.fillCircle(w / 2, h / 2, w * 0.14, orange);
}

// Pit box seen from the car's side: stands and sky, pit wall, tarmac with the yellow box lines.
void drawPitBackground(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    bool left = e.param("side") == "left";
    c.verticalGradient(0, 0, w, h * 0.35, 0, {0.45, 0.62, 0.80, 1}, {0.70, 0.80, 0.88, 1});
    for (int i = 0; i < 6; ++i) {  // grandstand rows
        cairo_rectangle(cr, 0, h * 0.16 + i * 8, w, 5);
        c.color(i % 2 ? Rgba{0.35, 0.38, 0.45, 1} : Rgba{0.48, 0.50, 0.56, 1});
        cairo_fill(cr);
    }
    c.verticalGradient(0, h * 0.35, w, h * 0.25, 0, {0.82, 0.84, 0.86, 1}, {0.66, 0.68, 0.70, 1});  // pit wall
    for (double x = left ? 40 : 10; x < w; x += 140) {
        c.fillRoundRect(x, h * 0.40, 90, 22, 4, x < w / 2 ? red : blue);
        c.text(x < w / 2 ? "PIT" : "LANE", x + 45, h * 0.40 + 11, 11, Align::Center, Face::Bold, white);
    }
    c.verticalGradient(0, h * 0.6, w, h * 0.4, 0, {0.30, 0.32, 0.34, 1}, {0.20, 0.22, 0.24, 1});  // tarmac
    for (int i = 0; i < 60; ++i) {
        double x = std::fmod(i * 73.7, w), y = h * 0.62 + std::fmod(i * 31.3, h * 0.36);
        cairo_rectangle(cr, x, y, 2, 1);
        c.color({1, 1, 1, 0.06});
        cairo_fill(cr);
    }
    // Yellow pit box lines and the lane direction.
    cairo_rectangle(cr, 20, h * 0.64, w - 40, 3);
    cairo_rectangle(cr, 20, h - 30, w - 40, 3);
    cairo_rectangle(cr, 20, h * 0.64, 3, h * 0.36 - 27);
    cairo_rectangle(cr, w - 23, h * 0.64, 3, h * 0.36 - 27);
    c.color(yellow);
    cairo_fill(cr);
    double ax = w / 2, ay = h * 0.64 + 14, d = left ? -1 : 1;
    c.polygon({ax - 30 * d, ay - 4, ax + 10 * d, ay - 4, ax + 10 * d, ay - 10, ax + 30 * d, ay, ax + 10 * d, ay + 10,
               ax + 10 * d, ay + 4, ax - 30 * d, ay + 4});
    c.color({1, 1, 1, 0.35});
    cairo_fill(cr);
}

}  // namespace

bool drawPitKind(const ManifestEntry& e, Canvas& c) {
    const std::string& k = e.kind;
    if (k == "tire")
        drawTire(e, c);
    else if (k == "nut")
        drawNut(e, c);
    else if (k == "airgun")
        drawAirGun(e, c);
    else if (k == "jack")
        drawJack(e, c);
    else if (k == "jackbase")
        drawJackBase(e, c);
    else if (k == "jacksaddle")
        drawJackSaddle(e, c);
    else if (k == "glow")
        drawGlow(e, c);
    else if (k == "gascan")
        drawGasCan(e, c);
    else if (k == "gaugehud")
        drawGaugeHud(e, c);
    else if (k == "gaugebar")
        drawGaugeBar(e, c);
    else if (k == "dust")
        drawDust(e, c);
    else if (k == "smoke")
        drawSmoke(e, c);
    else if (k == "sign")
        drawSign(e, c);
    else if (k == "windshield")
        drawWindshield(e, c);
    else if (k == "target")
        drawTarget(e, c);
    else if (k == "wiper")
        drawWiper(e, c);
    else if (k == "spinner")
        drawSpinner(e, c);
    else if (k == "pitbg")
        drawPitBackground(e, c);
    else
        return false;
    return true;
}

}  // namespace assetgen
