// Font names to font files, and text measuring with FreeType.
//
// The game registers its alias table (a font name as the screens use it -> a file name found
// through FileUtils). A name without an alias is tried as a file name itself; when nothing is
// found the default DejaVu Sans from the system fonts is used and the name is logged once.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Geometry.h"

namespace tvo {

class FontResolver {
public:
    static FontResolver* getInstance();
    ~FontResolver();

    void addAlias(const std::string& fontName, const std::string& fileOrPath);
    void removeAllAliases();
    // A full path to a font file; "" only when even the default font is missing.
    std::string resolve(const std::string& fontName);
    static const char* defaultFontPath();

    // The size of `utf8` set in the font file at `fontPath` at `size` points: the widest line and
    // line height times the number of lines ("\n" breaks lines). Zero size when the font does not
    // load.
    Size measureText(const std::string& fontPath, float size, const std::string& utf8);

private:
    FontResolver() = default;
    void* faceFor(const std::string& path);

    std::map<std::string, std::string> m_aliases;
    std::set<std::string> m_loggedUnresolved;
    void* m_library = nullptr;                 // FT_Library
    std::map<std::string, void*> m_faces;      // path -> FT_Face (nullptr when it failed)
};

}  // namespace tvo
