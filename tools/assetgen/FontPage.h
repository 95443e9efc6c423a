// The bitmap font: glyphs rendered with FreeType from a DejaVu face, packed into one page picture,
// described by a text ".fnt" file (info / common / page / chars / char lines).
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

// Writes the ".fnt" text of a `bmfont` entry (params: face, px, chars, page).
bool writeFontDescription(const ManifestEntry& e, const std::string& path, std::string& error);
// Writes the page picture of a `fontpage` entry (same params, plus the entry's size).
bool writeFontPage(const ManifestEntry& e, const std::string& path, std::string& error);

}  // namespace assetgen
