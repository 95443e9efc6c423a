// Font names to font files, and text measuring with FreeType.
//
// The game registers its alias table (a font name as the screens use it -> a file name found
// through FileUtils). A name without an alias is tried as a file name itself; when nothing is
// found the default DejaVu Sans from the system fonts is used and the name is logged once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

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
    // load. Each (font, size, text) is measured once; later calls answer from a memo.
    Size measureText(const std::string& fontPath, float size, const std::string& utf8);

private:
    FontResolver() = default;
    void* faceFor(const std::string& path);

    std::map<std::string, std::string> m_aliases;
    std::set<std::string> m_loggedUnresolved;
    void* m_library = nullptr;             // FT_Library
    std::map<std::string, void*> m_faces;  // path -> FT_Face (nullptr when it failed)
    // (path, size, text) -> measured size; bounded, emptied when full.
    std::unordered_map<std::string, Size> m_measured;
    static constexpr size_t kMaxMeasured = 8192;
    Size measureUncached(const std::string& fontPath, float size, const std::string& text);
    bool setFaceSize(void* face, float size);
    struct SizedMetrics {
        float lineHeight = 0;
        bool kerning = false;
        std::unordered_map<uint32_t, std::pair<uint32_t, float>> glyphs;  // code point -> (glyph, advance)
        std::unordered_map<uint64_t, float> kerns;                        // (left, right) glyphs -> delta
    };
    std::unordered_map<std::string, SizedMetrics> m_metrics;  // (path, size) -> metrics
    std::unordered_map<void*, long> m_faceCharSize;           // face -> size set, 26.6 points
};

}  // namespace tvo
