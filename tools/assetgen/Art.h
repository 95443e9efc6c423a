// Picture kinds: each draws one manifest entry onto a canvas of the entry's size.
#pragma once

#include <string>

#include "Canvas.h"
#include "Manifest.h"

namespace assetgen {

// The house palette: every kind takes its defaults from here so the pack looks of a piece.
namespace palette {
inline const Rgba navy{0.09, 0.13, 0.18, 1};
inline const Rgba panel{0.13, 0.20, 0.29, 1};
inline const Rgba panelLight{0.20, 0.30, 0.41, 1};
inline const Rgba orange{0.95, 0.55, 0.16, 1};
inline const Rgba yellow{0.97, 0.77, 0.19, 1};
inline const Rgba green{0.20, 0.70, 0.35, 1};
inline const Rgba red{0.84, 0.23, 0.18, 1};
inline const Rgba blue{0.20, 0.50, 0.85, 1};
inline const Rgba white{0.96, 0.97, 0.98, 1};
inline const Rgba grey{0.55, 0.60, 0.65, 1};
inline const Rgba steel{0.72, 0.76, 0.80, 1};
inline const Rgba asphalt{0.23, 0.25, 0.27, 1};
inline const Rgba black{0.05, 0.06, 0.07, 1};
}  // namespace palette

// Parameter helpers shared by the kinds.
Rgba colorParam(const ManifestEntry& e, const std::string& key, Rgba def);

// Draws the entry; false with a message for an unknown kind.
bool drawPicture(const ManifestEntry& e, Canvas& c, std::string& error);

// The kind families (each returns false when it does not know the kind).
bool drawUiKind(const ManifestEntry& e, Canvas& c);
bool drawPitKind(const ManifestEntry& e, Canvas& c);
bool drawCarKind(const ManifestEntry& e, Canvas& c);

// Positioned texts: "text@x,y[,align[,size[,#colour]]]" items separated by ";" (x, y in points,
// y measured down from the top; align l, c or r).
void drawLabels(Canvas& c, const std::string& spec, Rgba defaultInk, double defaultSize);

}  // namespace assetgen
