// A cairo drawing surface measured in design points (2 pixels per point), with the few shapes and
// text helpers every picture kind uses. Text is set in DejaVu faces loaded from the system font
// folder with FreeType, so the pack looks the same on every machine.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};
// "#RRGGBB" or "#RRGGBBAA"; `def` when the text is not a colour.
Rgba parseColor(const std::string& text, Rgba def = {});
Rgba mix(Rgba a, Rgba b, double t);
Rgba shade(Rgba c, double factor);  // factor < 1 darker, > 1 lighter

enum class Face { Regular, Bold, Mono, Light };
enum class Align { Left, Center, Right };

class Canvas {
public:
    Canvas(float widthPt, float heightPt);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() { return m_cr; }
    float width() const { return m_w; }
    float height() const { return m_h; }

    void color(Rgba c);
    void roundRect(double x, double y, double w, double h, double r);
    void fillRoundRect(double x, double y, double w, double h, double r, Rgba c);
    void strokeRoundRect(double x, double y, double w, double h, double r, Rgba c, double lineWidth);
    void verticalGradient(double x, double y, double w, double h, double r, Rgba top, Rgba bottom);
    void circle(double cx, double cy, double radius);
    void fillCircle(double cx, double cy, double radius, Rgba c);
    void polygon(const std::vector<double>& xy);  // x0 y0 x1 y1 ... as a closed path

    // One line of text with its baseline centred vertically on `cy`, shrunk until it fits `maxWidth`.
    // Returns the size used.
    double text(const std::string& utf8, double x, double cy, double size, Align align, Face face, Rgba c,
                double maxWidth = 0);
    double textWidth(const std::string& utf8, double size, Face face);
    // Word-wrapped block inside the box, centred or left aligned; shrinks until it fits.
    void textBlock(const std::string& utf8, double x, double y, double w, double h, double size, Align align, Face face,
                   Rgba c);

    [[nodiscard]] bool writePNG(const std::string& path);
    [[nodiscard]] bool writeJPEG(const std::string& path, int quality = 90);

private:
    void useFace(Face face, double size);
    std::vector<std::string> wrap(const std::string& utf8, double size, Face face, double w);

    float m_w, m_h;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

}  // namespace assetgen
