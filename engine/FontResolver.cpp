/*
 * Turns font names into font files and measures text with FreeType. A caller passes the path from
 * resolve to measureText, which answers from a memo or has measureUncached add up glyph advances
 * and kerning. One face is kept per file and shared by all sizes, so setFaceSize must run before a
 * glyph or kerning pair is asked for. Results are kept at three levels: whole texts, metrics per
 * font and size, and the faces themselves.
 */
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
    // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns and
    // releasing them afterwards would free them twice. Null entries are files that failed to load.
    for (auto& [path, face] : m_faces)
        if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

const char* FontResolver::defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

void FontResolver::addAlias(const std::string& fontName, const std::string& fileOrPath) {
    // Replaces an earlier alias of the same name. No measurement needs dropping, since the memos
    // are keyed by file path and not by font name.
    m_aliases[fontName] = fileOrPath;
}

void FontResolver::removeAllAliases() { m_aliases.clear(); }

std::string FontResolver::resolve(const std::string& fontName) {
    FileUtils* files = FileUtils::getInstance();
    auto alias = m_aliases.find(fontName);
    if (alias != m_aliases.end()) {
        // An alias whose file is not found falls through to the name itself. lookupFullPath keeps
        // these trials out of the request log.
        std::string full = files->lookupFullPath(alias->second);
        if (!full.empty()) return full;
    }
    std::string full = files->lookupFullPath(fontName);
    // Only a name without a dot gets the suffix: "Title" is also tried as "Title.ttf", "Title.otf"
    // is not.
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
    // A failed load is stored as null, so the file is tried and logged once. A library that fails
    // to start is not remembered, and the next call tries again.
    m_faces[path] = face;
    return face;
}

Size FontResolver::measureText(const std::string& fontPath, float size, const std::string& text) {
    std::string key;
    key.reserve(fontPath.size() + text.size() + 8);
    // The zero byte ends the path, and the size has a fixed width, so different inputs cannot run
    // together into the same key. The text comes last and needs no end mark.
    key.append(fontPath).push_back('\0');
    key.append(reinterpret_cast<const char*>(&size), sizeof size).push_back('\0');
    key.append(text);
    if (auto it = m_measured.find(key); it != m_measured.end()) return it->second;
    Size measured = measureUncached(fontPath, size, text);
    // The whole memo is emptied at the limit instead of tracking which entries are old; the cost
    // is measuring again.
    if (m_measured.size() >= kMaxMeasured) m_measured.clear();
    m_measured.emplace(std::move(key), measured);
    return measured;
}

// Sets the face's size when it is not set already (setting a TrueType size runs its hinting
// program, so it is done only when the size changes).
bool FontResolver::setFaceSize(void* faceHandle, float size) {
    auto face = static_cast<FT_Face>(faceHandle);
    // FreeType counts in 1/64 point, so 12.5 becomes 800. Sizes that round to the same number
    // share one setting.
    long charSize = std::lround(size * 64);
    auto it = m_faceCharSize.find(faceHandle);
    if (it != m_faceCharSize.end() && it->second == charSize) return true;
    // Sizes in points map 1:1 to pixels here (72 dpi); 26.6 fixed point.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(charSize), 72, 72) != 0) return false;
    m_faceCharSize[faceHandle] = charSize;
    return true;
}

Size FontResolver::measureUncached(const std::string& fontPath, float size, const std::string& text) {
    if (fontPath.empty() || size <= 0) return Size();
    auto face = static_cast<FT_Face>(faceFor(fontPath));
    if (!face) return Size();
    std::string metricsKey = fontPath;
    metricsKey.push_back('\0');
    metricsKey.append(reinterpret_cast<const char*>(&size), sizeof size);
    auto found = m_metrics.find(metricsKey);
    if (found == m_metrics.end()) {
        if (!setFaceSize(face, size)) return Size();
        SizedMetrics fresh;
        // Also in 1/64 pixel: a height of 1168 gives 18.25.
        fresh.lineHeight = float(face->size->metrics.height) / 64.0f;
        fresh.kerning = FT_HAS_KERNING(face);
        found = m_metrics.emplace(metricsKey, std::move(fresh)).first;
    }
    // References into an unordered_map survive later inserts, so this one, and those glyphFor
    // returns, stay valid while the maps grow.
    SizedMetrics& metrics = found->second;
    // Each glyph's hinted advance and each kerning pair is asked of FreeType once per font and size.
    auto glyphFor = [&](uint32_t cp) -> const std::pair<uint32_t, float>& {
        auto it = metrics.glyphs.find(cp);
        if (it != metrics.glyphs.end()) return it->second;
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        float advance = 0;
        // The size is set again here because the shared face may have been used at another size
        // since these metrics were made. A glyph that fails to load is remembered with advance 0.
        if (setFaceSize(face, size) && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            advance = float(face->glyph->advance.x) / 64.0f;
        return metrics.glyphs.emplace(cp, std::make_pair(uint32_t(glyph), advance)).first->second;
    };
    auto kerningOf = [&](uint32_t left, uint32_t right) {
        // Left glyph in the high half, right in the low: (3, 5) gives 12884901893, distinct from
        // (5, 3), as kerning depends on the order.
        uint64_t pair = uint64_t(left) << 32 | right;
        auto it = metrics.kerns.find(pair);
        if (it != metrics.kerns.end()) return it->second;
        float delta = 0;
        FT_Vector v;
        if (setFaceSize(face, size) && FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &v) == 0)
            delta = float(v.x) / 64.0f;
        metrics.kerns.emplace(pair, delta);
        return delta;
    };
    const float lineHeight = metrics.lineHeight;
    float widest = 0, line = 0;
    // Starts at one, so empty text is still one line high and "a\n" counts two.
    int lines = 1;
    uint32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            // Zero means no left neighbour, so the first glyph of a line is not kerned against the
            // end of the line before.
            previous = 0;
            ++lines;
            continue;
        }
        const auto& [glyph, advance] = glyphFor(cp);
        if (metrics.kerning && previous && glyph) line += kerningOf(previous, glyph);
        line += advance;
        previous = glyph;
    }
    widest = std::max(widest, line);
    widest = std::max(widest, line);
    // Rounded up after multiplying: two lines of 18.25 give 36.5, hence 37, where rounding each
    // line first would give 38.
    return Size(std::ceil(widest), std::ceil(lineHeight * float(lines)));
}

}  // namespace tvo
