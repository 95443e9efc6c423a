// Race cars: the side halves the pit stop shows, the garage tiles and the unlock cards.
//
// Each car number gets its own body colour, trim colour and livery, so the 31 garage tiles are
// told apart at a glance; the same car looks the same on its tile and in the pit box.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Art.h"

namespace assetgen {

namespace {

using namespace palette;

Rgba hsv(double h, double s, double v) {
    h = std::fmod(h, 1.0) * 6;
    int i = int(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

struct Livery {
    Rgba body, trim, number;
    int style;  // 0 side stripe, 1 two-tone, 2 twin pinstripes
};

Livery liveryFor(int car) {
    Livery l;
    double hue = std::fmod(0.03 + car * 0.618034, 1.0);
    double sat = car % 4 == 3 ? 0.35 : 0.78;
    double val = car % 5 == 4 ? 0.55 : 0.88;
    l.body = hsv(hue, sat, val);
    l.trim = car % 2 ? white : hsv(hue + 0.5, 0.8, 0.95);
    l.number = (val < 0.6 || sat < 0.5) ? yellow : white;
    l.style = car % 3;
    return l;
}

// Text that still reads after the sprite is mirrored on screen.
void carText(Canvas& c, bool mirrored, const std::string& s, double x, double y, double size, Rgba ink) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    if (mirrored) {
        cairo_translate(cr, 2 * x, 0);
        cairo_scale(cr, -1, 1);
    }
    c.text(s, x, y, size, Align::Center, Face::Bold, ink);
    cairo_restore(cr);
}

void numberRoundel(Canvas& c, bool mirrored, int car, double x, double y, double r, const Livery& l) {
    c.fillCircle(x, y, r, white);
    c.circle(x, y, r - 2);
    c.color(l.body);
    cairo_set_line_width(c.cr(), 3);
    cairo_stroke(c.cr());
    carText(c, mirrored, std::to_string(car), x, y, r * 1.1, black);
}

void livery(Canvas& c, const Livery& l, double x0, double x1, double bodyTop, double bodyBottom) {
    cairo_t* cr = c.cr();
    double mid = (bodyTop + bodyBottom) / 2;
    if (l.style == 0) {
        cairo_rectangle(cr, x0, mid - 8, x1 - x0, 16);
    } else if (l.style == 1) {
        cairo_rectangle(cr, x0, mid + 8, x1 - x0, bodyBottom - mid - 8);
    } else {
        cairo_rectangle(cr, x0, mid - 12, x1 - x0, 5);
        cairo_rectangle(cr, x0, mid + 7, x1 - x0, 5);
    }
    c.color(l.trim);
    cairo_fill(cr);
}

// Fills the current body outline with the livery's colour, lighter at the top, keeping the path.
void fillBody(cairo_t* cr, const Livery& l, double h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgba top = shade(l.body, 1.2), bottom = shade(l.body, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// The dark well cut into the body around a wheel. It ends at the body's lower edge: below the
// sill the tire stands against the ground, not against a black block.
void wheelArch(Canvas& c, double cx, double cy, double r, double bodyBottom) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_rectangle(cr, cx - r - 3, cy - r - 3, 2 * r + 6, bodyBottom - (cy - r - 3));
    cairo_clip(cr);
    c.fillCircle(cx, cy, r, {0.06, 0.06, 0.07, 1});
    c.circle(cx, cy, r);
    c.color({0, 0, 0, 0.6});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Rear half, drawn as a car facing right (its back end at the left edge). The left-side picture
// is mirrored on screen, so its texts are drawn mirrored here. Parameters: car, wheelx (wheel
// centre right of the picture's centre), wheely (below the centre), fillerx/fillery (filler neck,
// from the top left), side.
void drawCarRear(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width(), h = c.height();
    int car = std::atoi(e.param("car", "0").c_str());
    bool mirrored = e.param("side") == "left";
    Livery l = liveryFor(car);
    double bodyTop = 30, bodyBottom = h - 40;
    double wx = w / 2 + e.paramFloat("wheelx", 28), wy = h / 2 + e.paramFloat("wheely", 60.87);
    double fx = e.paramFloat("fillerx", 165), fy = e.paramFloat("fillery", 45.33);
    // Body: low deck at the back rising to the roof line toward the front half.
    std::vector<double> body = {0, bodyBottom, 0, bodyTop + 40, 30, bodyTop, w * 0.55, bodyTop, w * 0.72, 4,
                                w, 4,          w, bodyBottom};
    c.polygon(body);
    fillBody(cr, l, h);
    cairo_save(cr);
    cairo_clip(cr);
    livery(c, l, 0, w, bodyTop + 40, bodyBottom);
    // Rear side window.
    c.polygon({w * 0.60, bodyTop + 6, w * 0.73, 12, w, 12, w, bodyTop + 50, w * 0.60, bodyTop + 50});
    c.color({0.12, 0.16, 0.22, 1});
    cairo_fill(cr);
    cairo_restore(cr);
    // Spoiler on the back end.
    c.fillRoundRect(2, bodyTop - 18, 70, 8, 3, shade(l.body, 0.5));
    cairo_rectangle(cr, 30, bodyTop - 12, 6, 14);
    c.color(shade(l.body, 0.5));
    cairo_fill(cr);
    // Rocker panel and sponsor text.
    cairo_rectangle(cr, 0, bodyBottom - 10, w, 10);
    c.color(black);
    cairo_fill(cr);
    // Sponsor text above the stripe, clear of the wheel and of the new tire's place on both sides
    // (right side: screen 111..221 across, left side 325..435, left of the filler's label; y 262).
    carText(c, mirrored, "TORVALO RACING", w * 0.36, h * 0.30, 11, l.number);
    // The number stays clear of the jack at the window's edge on both sides (right side: screen
    // x 394..454; left side, mirrored: 92..152).
    numberRoundel(c, mirrored, car, w * 0.70, h * 0.52, 30, l);
    wheelArch(c, wx, wy, 80, bodyBottom);
    // Filler neck: the can's nozzle tip must meet this point.
    c.fillCircle(fx, fy, 12, {0.1, 0.1, 0.1, 1});
    c.circle(fx, fy, 12);
    c.color(steel);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    c.fillCircle(fx, fy, 5, black);
    carText(c, mirrored, "FUEL", fx, fy + 22, 9, yellow);
}

// Front half: roof, windshield, hood and the front wheel (drawn in, it never comes off).
void drawCarFront(const ManifestEntry& e, Canvas& c) {
    cairo_t* cr = c.cr();
    double w = c.width();
    int car = std::atoi(e.param("car", "0").c_str());
    Livery l = liveryFor(car);
    // The body is laid out for a 240-point picture centred on the rest height; a taller picture
    // adds room below (and the same above) so the whole front wheel fits down to the ground.
    double h = 240;
    cairo_translate(cr, 0, (c.height() - h) / 2);
    double bodyBottom = h - 40;
    std::vector<double> body = {0, bodyBottom, 0, 4, w * 0.35, 4, w * 0.55, 70, w * 0.95, 92, w, 120, w, bodyBottom};
    c.polygon(body);
    fillBody(cr, l, h);
    cairo_save(cr);
    cairo_clip(cr);
    livery(c, l, 0, w, 70, bodyBottom);
    c.polygon({0, 12, w * 0.33, 12, w * 0.5, 74, 0, 74});  // door window with the net
    c.color({0.12, 0.16, 0.22, 1});
    cairo_fill(cr);
    for (double x = 10; x < w * 0.45; x += 14) {
        cairo_move_to(cr, x, 14);
        cairo_line_to(cr, x + 20, 72);
    }
    c.color({0.4, 0.4, 0.45, 0.6});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, 0, bodyBottom - 10, w, 10);
    c.color(black);
    cairo_fill(cr);
    numberRoundel(c, false, car, w * 0.22, h * 0.55, 34, l);
    double fwx = w - 170, fwy = h / 2 + 60.87;
    wheelArch(c, fwx, fwy, 80, bodyBottom);
    c.fillCircle(fwx, fwy, 70, {0.1, 0.1, 0.11, 1});
    c.fillCircle(fwx, fwy, 44, steel);
    c.fillCircle(fwx, fwy, 14, shade(steel, 0.6));
    c.fillRoundRect(w - 30, 104, 26, 12, 4, yellow);  // headlight decal
}

// Side view of a whole car in a box, for tiles and cards.
void miniCar(Canvas& c, int car, double x, double y, double w, double h) {
    cairo_t* cr = c.cr();
    Livery l = liveryFor(car);
    double bottom = y + h * 0.78, top = y + h * 0.12;
    c.polygon({x, bottom, x, y + h * 0.45, x + w * 0.08, y + h * 0.40, x + w * 0.30, y + h * 0.38, x + w * 0.42, top,
               x + w * 0.66, top, x + w * 0.78, y + h * 0.42, x + w * 0.98, y + h * 0.5, x + w, bottom});
    c.color(l.body);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    double mid = y + h * 0.58;
    if (l.style == 0)
        cairo_rectangle(cr, x, mid - h * 0.05, w, h * 0.1);
    else if (l.style == 1)
        cairo_rectangle(cr, x, mid + h * 0.02, w, bottom - mid);
    else {
        cairo_rectangle(cr, x, mid - h * 0.08, w, h * 0.035);
        cairo_rectangle(cr, x, mid + h * 0.05, w, h * 0.035);
    }
    c.color(l.trim);
    cairo_fill(cr);
    c.polygon({x + w * 0.44, top + h * 0.05, x + w * 0.64, top + h * 0.05, x + w * 0.74, y + h * 0.40, x + w * 0.40,
               y + h * 0.40});
    c.color({0.12, 0.16, 0.22, 1});
    cairo_fill(cr);
    cairo_restore(cr);
    c.fillRoundRect(x + w * 0.02, y + h * 0.28, w * 0.14, h * 0.06, 2, shade(l.body, 0.5));  // spoiler
    for (double wx : {x + w * 0.2, x + w * 0.8}) {
        c.fillCircle(wx, bottom, h * 0.2, black);
        c.fillCircle(wx, bottom, h * 0.11, steel);
    }
    double rx = x + w * 0.55, ry = y + h * 0.6, rr = h * 0.14;
    c.fillCircle(rx, ry, rr, white);
    c.text(std::to_string(car), rx, ry, rr * 1.15, Align::Center, Face::Bold, black);
}

// Garage tile. The hub shows its top-left 270 x 72 points (at most the tile's width) as the chosen
// car's picture, so the car sits in that corner; the number, name and the family / download marks
// use the rest. Laid out from the tile's width, so the garage may choose its tile size.
void drawTile(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    int car = std::atoi(e.param("car", e.param("n", "1")).c_str());
    std::string role = e.param("role", "car");
    Livery l = liveryFor(car);
    c.verticalGradient(1, 1, w - 2, h - 2, 10, {0.16, 0.24, 0.34, 1}, {0.10, 0.15, 0.22, 1});
    c.strokeRoundRect(1, 1, w - 2, h - 2, 10, shade(l.body, 0.9), 2);
    const double box = std::min(58.0, w * 0.22);  // the number's box at the right end
    const double carWidth = w - box - 30;
    if (role == "family") {
        // A family tile shows three variants side by side.
        for (int i = 2; i >= 0; --i) miniCar(c, car, 10 + i * carWidth * 0.12, 6 + i * 3, carWidth * 0.8, 58);
    } else {
        miniCar(c, car, 12, 4, carWidth, 66);
    }
    c.fillRoundRect(w - box - 8, 10, box, 52, 8, l.body);
    c.text(std::to_string(car), w - box / 2 - 8, 36, 28, Align::Center, Face::Bold, l.number, box - 6);
    std::string mark = role == "family" ? "MORE >" : role == "download" ? "DOWNLOAD" : "READY";
    Rgba markColor = role == "family" ? orange : role == "download" ? blue : green;
    const double pill = 76;
    c.text(e.param("caption", "CAR " + std::to_string(car)), 14, 86, 11, Align::Left, Face::Bold, white, w - pill - 30);
    c.fillRoundRect(w - pill - 8, h - 26, pill, 18, 9, markColor);
    c.text(mark, w - pill / 2 - 8, h - 17, 8.5, Align::Center, Face::Bold, white, pill - 8);
}

// Unlock card: a banner shown under the result times. The caption names what the player can now
// choose in the garage (for a family, its cars).
void drawUnlock(const ManifestEntry& e, Canvas& c) {
    double w = c.width(), h = c.height();
    int car = std::atoi(e.param("car", "1").c_str());
    const double r = std::min(14.0, h / 3);
    c.fillRoundRect(2, 4, w - 4, h - 4, r, {0, 0, 0, 0.4});
    c.verticalGradient(2, 2, w - 4, h - 6, r, {0.16, 0.24, 0.34, 1}, {0.09, 0.14, 0.20, 1});
    c.strokeRoundRect(2, 2, w - 4, h - 6, r, yellow, 2.5);
    const double carWidth = std::min(w * 0.28, (h - 10) * 2.6);
    miniCar(c, car, 10, 5, carWidth, h - 12);
    const double textLeft = carWidth + 20, room = w - textLeft - 46;
    c.text("NEW CAR UNLOCKED", textLeft, h * 0.3, h * 0.24, Align::Left, Face::Bold, yellow, room);
    c.text(e.param("caption", "Car " + std::to_string(car) + " is in your garage"), textLeft, h * 0.64, h * 0.22,
           Align::Left, Face::Bold, white, room);
    c.text("TAP", w - 26, h / 2 - 1, h * 0.18, Align::Center, Face::Bold, {0.55, 0.60, 0.66, 1}, 36);
}

}  // namespace

bool drawCarKind(const ManifestEntry& e, Canvas& c) {
    const std::string& k = e.kind;
    if (k == "carrear")
        drawCarRear(e, c);
    else if (k == "carfront")
        drawCarFront(e, c);
    else if (k == "tile")
        drawTile(e, c);
    else if (k == "unlock")
        drawUnlock(e, c);
    else
        return false;
    return true;
}

}  // namespace assetgen
