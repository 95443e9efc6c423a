// A decoded picture in RGBA8, rows top first.
//
// Decoding goes through libpng or libjpeg (the format is detected from the bytes, not the name).
// Every decode is bounded by Limits: a picture that is larger, or that does not decode, gives
// false and an error text, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace tvo {

// Bounds on a decode (kept outside the class so it can be a default argument of its members).
struct ImageLimits {
    int maxWidth = 4096, maxHeight = 4096;
    size_t maxBytes = 16 << 20;  // encoded input size and decoded RGBA size alike
};

class Image : public Ref {
public:
    using Limits = ImageLimits;
    enum class Format { Unknown, PNG, JPEG };

    Image() = default;
    [[nodiscard]] static Image* create();       // empty, autoreleased
    [[nodiscard]] bool init() { return true; }  // empty

    [[nodiscard]] bool initWithImageData(const uint8_t* data, size_t len, const Limits& limits = {},
                                         std::string* error = nullptr);
    // Reads the file (bare names resolve through FileUtils) and decodes it.
    [[nodiscard]] bool initWithImageFile(const std::string& path, const Limits& limits = {},
                                         std::string* error = nullptr);
    // Takes ready pixels (RGBA8, rows top first); false when the size does not match.
    [[nodiscard]] bool initWithRawData(std::vector<uint8_t> rgba, int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const std::vector<uint8_t>& getData() const { return m_data; }
    bool isEmpty() const { return m_data.empty(); }

    // Encodes as PNG and writes the file atomically (an old file stays whole on failure).
    [[nodiscard]] bool saveToPNG(const std::string& path) const;
    // PNG bytes of this image; empty on failure.
    std::vector<uint8_t> encodePNG() const;

    static Format detectFormat(const uint8_t* data, size_t len);
    // Width and height as a decode would give them, from the decoders' header passes alone (no pixels
    // are decoded).
    static bool readImageSize(const std::string& path, int& width, int& height);
    static bool readImageSize(const uint8_t* data, size_t len, int& width, int& height);

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_data;
};

}  // namespace tvo
