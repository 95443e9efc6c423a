// A textured rectangle: a texture and the part of it shown (in points).
//
// The content size is the rectangle's size in points. A missing file or sprite frame gives an
// empty sprite (size 0, draws nothing), logged, never a crash.
#pragma once

#include <string>

#include "engine/Node.h"

namespace tvo {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    Sprite();
    ~Sprite() override;
    [[nodiscard]] static Sprite* create();
    [[nodiscard]] static Sprite* create(const std::string& file);
    [[nodiscard]] static Sprite* create(const std::string& file, const Rect& rectInPoints);
    [[nodiscard]] static Sprite* createWithTexture(Texture2D* texture);
    [[nodiscard]] static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPoints);
    [[nodiscard]] static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    [[nodiscard]] static Sprite* createWithSpriteFrameName(const std::string& name);

    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithFile(const std::string& file);
    [[nodiscard]] bool initWithFile(const std::string& file, const Rect& rectInPoints);
    [[nodiscard]] bool initWithTexture(Texture2D* texture);
    [[nodiscard]] bool initWithTexture(Texture2D* texture, const Rect& rectInPoints);
    [[nodiscard]] bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole of the new texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Sets the shown part (points) and the content size to match.
    void setTextureRect(const Rect& rectInPoints);
    const Rect& getTextureRect() const { return m_rect; }
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A frame describing what is shown now (autoreleased when made on request).
    SpriteFrame* displayFrame() const;

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

    // Fills `quad` with the textured quad of `localRect` showing `texRectPoints` of `texture`.
    static void makeTexturedQuad(DrawQuad& quad, const AffineTransform& nodeToWorld, const Rect& localRect,
                                 const Texture2D* texture, const Rect& texRectPoints, bool flipX, bool flipY,
                                 const Color3B& color, uint8_t opacity);

private:
    // Shows `rect` of `texture` (retained).
    void showTexture(Texture2D* texture, const Rect& rect);

    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    SpriteFrame* m_frame = nullptr;  // retained: the frame last set, if any
};

}  // namespace tvo
