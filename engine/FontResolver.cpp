#include "engine/FontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace tvo {

FontResolver* FontResolver::getInstance() {
    static FontResolver instance;
    return &instance;
}

FontResolver::~FontResolver() {
    for (auto& [path, face] : m_faces)
        if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

const char* FontResolver::defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

void FontResolver::addAlias(const std::string& fontName, const std::string& fileOrPath) {
    m_aliases[fontName] = fileOrPath;
}

void FontResolver::removeAllAliases() { m_aliases.clear(); }

std::string FontResolver::resolve(const std::string& fontName) {
    FileUtils* files = FileUtils::getInstance();
    auto alias = m_aliases.find(fontName);
    if (alias != m_aliases.end()) {
        std::string full = files->lookupFullPath(alias->second);
        if (!full.empty()) return full;
    }
    std::string full = files->lookupFullPath(fontName);
    if (full.empty() && fontName.find('.') == std::string::npos) full = files->lookupFullPath(fontName + ".ttf");
    if (!full.empty()) return full;
    if (m_loggedUnresolved.insert(fontName).second)
        log("FONT: no file for font '%s'; using %s", fontName.c_str(), defaultFontPath());
    return files->isFileExist(defaultFontPath()) ? defaultFontPath() : "";
}

void* FontResolver::faceFor(const std::string& path) {
    auto it = m_faces.find(path);
    if (it != m_faces.end()) return it->second;
    if (!m_library) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            log("FONT: FreeType does not start");
            return nullptr;
        }
        m_library = lib;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &face) != 0) {
        log("FONT: cannot load '%s'", path.c_str());
        face = nullptr;
    }
    m_faces[path] = face;
    return face;
}

Size FontResolver::measureText(const std::string& fontPath, float size, const std::string& text) {
    if (fontPath.empty() || size <= 0) return Size();
    auto face = static_cast<FT_Face>(faceFor(fontPath));
    if (!face) return Size();
    // Sizes in points map 1:1 to pixels here (72 dpi); 26.6 fixed point.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) return Size();
    const float lineHeight = float(face->size->metrics.height) / 64.0f;
    const bool kerning = FT_HAS_KERNING(face);
    float widest = 0, line = 0;
    int lines = 1;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            previous = 0;
            ++lines;
            continue;
        }
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        if (kerning && previous && glyph) {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0) line += float(delta.x) / 64.0f;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) line += float(face->glyph->advance.x) / 64.0f;
        previous = glyph;
    }
    widest = std::max(widest, line);
    return Size(std::ceil(widest), std::ceil(lineHeight * float(lines)));
}

}  // namespace tvo
