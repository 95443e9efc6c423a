/*
 * Keeps a picture's pixel size apart from its pixels, which come either from a given image or from
 * the file when getImage first needs them.
 */
#include "engine/Texture2D.h"

#include <atomic>

#include "engine/Director.h"
#include "engine/Log.h"

namespace tvo {

namespace {
uint32_t nextTextureId() {
    // Ids count up from 1.
    static uint32_t next = 0;
    return ++next;
}
}  // namespace

Texture2D::Texture2D() : m_id(nextTextureId()) {}

Texture2D::~Texture2D() {
    if (m_image) m_image->release();
}

bool Texture2D::initWithFile(const std::string& fullPath, int pixelsWide, int pixelsHigh) {
    if (fullPath.empty() || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    m_path = fullPath;
    m_width = pixelsWide;
    m_height = pixelsHigh;
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->isEmpty()) return false;
    image->retain();
    if (m_image) m_image->release();
    m_image = image;
    m_width = image->getWidth();
    m_height = image->getHeight();
    return true;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // A scale of zero or less counts as 1, which avoids dividing by zero; at scale 2, 200 pixels
    // are 100 points.
    if (scale <= 0) scale = 1;
    return Size(float(m_width) / scale, float(m_height) / scale);
}

const Image* Texture2D::getImage() const {
    if (m_image || m_decodeFailed || isEmpty()) return m_image;
    auto* image = new Image();
    std::string error;
    if (!image->initWithImageFile(m_path, {}, &error)) {
        log("TEXTURE: cannot decode '%s': %s", m_path.c_str(), error.c_str());
        delete image;
        // Remembering the failure spares later calls another decoding attempt and log line.
        m_decodeFailed = true;
        return nullptr;
    }
    // The reference from new passes to m_image; the destructor releases it.
    m_image = image;
    return m_image;
}

}  // namespace tvo
