// The asset manifest: one entry per generated file.
//
// Line format (fields separated by "|", surrounding blanks ignored):
//   name | folder | size | kind | params
// `size` is "WxH" in design points (pictures are drawn at 2 pixels per point) or "-" for files
// that have no picture size. `params` are key=value pairs; a value with blanks is quoted ("...").
// A `each=` parameter ("1..31" or "5,6,7") repeats the entry once per number, with every "{n}"
// in the name, folder and parameter values replaced by that number. Lines starting with "#" are
// comments; a folder starting with "@carserver/" goes below the car download tree instead of the
// search-path folders.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct ManifestEntry {
    std::string name;    // bare file name as the game asks for it
    std::string folder;  // search-path folder relative to the pack root (or "@carserver/...")
    float widthPt = 0, heightPt = 0;
    bool hasSize = false;
    std::string kind;
    std::map<std::string, std::string> params;
    int line = 0;

    int pixelWidth() const;  // 2 pixels per point
    int pixelHeight() const;
    bool isPicture() const;  // .png or .jpg
    bool inCarServer() const;
    std::string param(const std::string& key, const std::string& def = "") const;
    float paramFloat(const std::string& key, float def = 0) const;
};

struct Manifest {
    std::vector<ManifestEntry> entries;
    const ManifestEntry* find(const std::string& name) const;  // first entry in the search paths
};

// Parses the manifest text; false with "line N: ..." in `error` on a malformed line.
bool parseManifest(const std::string& text, Manifest& out, std::string* error);
bool loadManifest(const std::string& path, Manifest& out, std::string* error);

// The 22 search-path folders, in the game's search order.
const std::vector<std::string>& searchFolders();

}  // namespace assetgen
