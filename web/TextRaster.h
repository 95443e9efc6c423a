// TTF text set into a coverage bitmap with FreeType: the web's counterpart of the desktop's
// SDL_ttf rendering, with its measures, so labels are laid into their boxes alike. A line is the
// font's line spacing high; lines break at "\n" and, given a wrap width, between words (a word wider
// than a line breaks between its characters); text of several lines given a wrap width is as wide
// as that width, other text as wide as its widest line; lines are aligned left, centred or right.
// Faces stay open (a few font files, one per path) for the life of the object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvo::web {

class TextRaster {
public:
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;  // width * height coverage, rows top first
    };

    TextRaster() = default;
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // False (with `error`) when the font does not open, the size is not positive or the text is empty.
    bool render(const std::string& fontPath, int pixelSize, const std::string& text, int wrapWidth, int align,
                Bitmap& out, std::string& error);

private:
    void* face(const std::string& path, std::string& error);

    void* m_library = nullptr;             // FT_Library
    std::map<std::string, void*> m_faces;  // path -> FT_Face (nullptr: failed, not retried)
};

}  // namespace tvo::web
