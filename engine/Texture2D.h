// A texture as the engine sees it: a size known from the file header and, only when a front end
// asks, the decoded pixels. The headless runtime never decodes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Geometry.h"
#include "engine/Image.h"
#include "engine/Ref.h"

namespace tvo {

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // A texture for the file at `fullPath` whose pixel size is already known (pixels load lazily).
    [[nodiscard]] bool initWithFile(const std::string& fullPath, int pixelsWide, int pixelsHigh);
    // A texture holding the pixels of `image` (retained).
    [[nodiscard]] bool initWithImage(Image* image);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    // Size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size(float(m_width), float(m_height)); }
    const std::string& getPath() const { return m_path; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    // Decodes the file on the first call; nullptr for an empty texture or when decoding fails
    // (logged once). Only front ends call this.
    const Image* getImage() const;
    bool isDecoded() const { return m_image != nullptr; }
    uint32_t getId() const { return m_id; }

private:
    uint32_t m_id;
    std::string m_path;
    int m_width = 0, m_height = 0;
    mutable Image* m_image = nullptr;
    mutable bool m_decodeFailed = false;
};

}  // namespace tvo
