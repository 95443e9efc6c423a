// Bitmap fonts in the text ".fnt" format: `info`, `common`, `page`, `chars`, `char`, `kernings`
// and `kerning` lines of key=value pairs; values may be quoted ("...").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvo {

struct BMFontChar {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

struct BMFontConfig {
    std::string face;
    int size = 0;
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    int padding[4] = {0, 0, 0, 0};   // up, right, down, left
    std::vector<std::string> pages;  // page id -> file name as written
    std::map<uint32_t, BMFontChar> chars;
    std::map<uint64_t, int> kernings;  // (first << 32 | second) -> amount

    const BMFontChar* findChar(uint32_t id) const;
    int kerning(uint32_t first, uint32_t second) const;

    // Parses the whole text; false with an error naming the line when it cannot be read.
    // Unknown line kinds and unknown keys are ignored.
    static bool parse(const std::string& text, BMFontConfig& out, std::string* error = nullptr);
};

// Parsed fonts by file name. Page files are resolved relative to the .fnt file's folder.
class BMFontCache {
public:
    static BMFontCache* getInstance();
    // nullptr when the file is missing or does not parse (logged).
    const BMFontConfig* configFor(const std::string& fntFile);
    // The same config, kept alive by the caller after the cache is emptied (a label's font).
    std::shared_ptr<const BMFontConfig> sharedConfigFor(const std::string& fntFile);
    // Full path of page `page` of a loaded font ("" when unknown).
    std::string pagePath(const std::string& fntFile, int page);
    void removeAll();

private:
    BMFontCache() = default;
    struct Entry {
        std::string fullPath;
        std::shared_ptr<const BMFontConfig> config;
    };
    std::map<std::string, Entry> m_fonts;
};

}  // namespace tvo
