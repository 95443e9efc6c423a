// Shows part of a sprite according to a percentage.
//
// Bar type: along each axis the shown part has length 1 - rate * (1 - p) of the sprite (p the
// percentage / 100, rate the bar change rate for that axis) and sits at midpoint * (1 - length),
// so midpoint (0, y) with rate (1, 0) grows from the left, midpoint (1, y) from the right.
#pragma once

#include "engine/Node.h"

namespace tvo {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    ProgressTimer();
    ~ProgressTimer() override;
    [[nodiscard]] static ProgressTimer* create(Sprite* sprite);
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(Sprite* sprite);

    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_rate; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }

    // The shown part in normalised sprite coordinates (0..1, y up).
    Rect visibleFraction() const;

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

private:
    Sprite* m_sprite = nullptr;  // retained
    Type m_type = Type::Bar;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_rate{1, 1};
    float m_percentage = 0;
    bool m_reverse = false;
};

}  // namespace tvo
