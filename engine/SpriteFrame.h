// A rectangle of a texture, in points, that a sprite can display.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace tvo {

class SpriteFrame : public Ref {
public:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    // The texture comes from the texture cache (a missing file gives the empty texture).
    [[nodiscard]] static SpriteFrame* create(const std::string& file, const Rect& rectInPoints);
    [[nodiscard]] static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPoints);

    [[nodiscard]] bool init(Texture2D* texture, const Rect& rectInPoints);

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    // The rectangle in texture pixels (points times the content scale factor).
    Rect getRectInPixels() const;
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    Size m_originalSize;
};

}  // namespace tvo
