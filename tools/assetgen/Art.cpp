/*
 * Turns manifest entries into pictures by handing each one to the kind families, and sets
 * positioned text from a compact one-line spec. Colours in both go through parseColor, so a
 * missing or malformed one falls back to the caller's default.
 */
#include "Art.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace assetgen {

Rgba colorParam(const ManifestEntry& e, const std::string& key, Rgba def) { return parseColor(e.param(key), def); }

bool drawPicture(const ManifestEntry& e, Canvas& c, std::string& error) {
    // Families are tried in this order and the first to return true ends the search.
    if (drawUiKind(e, c) || drawPitKind(e, c) || drawCarKind(e, c)) return true;
    error = "unknown picture kind \"" + e.kind + "\"";
    return false;
}

void drawLabels(Canvas& c, const std::string& spec, Rgba defaultInk, double defaultSize) {
    std::stringstream items(spec);
    std::string item;
    while (std::getline(items, item, ';')) {
        // Splitting at the last '@' lets the text itself hold one: "a@b@10,20" draws "a@b" at
        // 10,20.
        size_t at = item.rfind('@');
        if (at == std::string::npos) continue;
        std::string text = item.substr(0, at);
        std::vector<std::string> parts;
        std::stringstream ps(item.substr(at + 1));
        std::string p;
        while (std::getline(ps, p, ',')) parts.push_back(p);
        // Both coordinates are required; an item with fewer parts is skipped and the rest still
        // draw.
        if (parts.size() < 2) continue;
        double x = std::atof(parts[0].c_str()), y = std::atof(parts[1].c_str());
        Align align = Align::Left;
        if (parts.size() > 2 && parts[2] == "c") align = Align::Center;
        if (parts.size() > 2 && parts[2] == "r") align = Align::Right;
        double size = parts.size() > 3 ? std::atof(parts[3].c_str()) : defaultSize;
        Rgba ink = parts.size() > 4 ? parseColor(parts[4], defaultInk) : defaultInk;
        c.text(text, x, y, size, align, Face::Bold, ink);
    }
}

}  // namespace assetgen
