// A full-screen node that can receive touches, and a flat-coloured variant.
//
// A layer registers with the touch dispatcher while it is in a running scene and touch is
// enabled: all at once by default (override the ccTouches* handlers), or one at a time with a
// priority and a swallow flag (override the one-at-a-time handlers; ccTouchBegan returns true to claim).
#pragma once

#include "engine/Node.h"
#include "engine/TouchDispatcher.h"

namespace tvo {

class Layer : public Node, public StandardTouchDelegate, public TargetedTouchDelegate {
public:
    Layer();
    ~Layer() override;
    [[nodiscard]] static Layer* create();
    [[nodiscard]] bool init() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(Touch::DispatchMode mode);
    Touch::DispatchMode getTouchMode() const { return m_touchMode; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    // Registers this layer as it is configured; override to register differently.
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();

    void onEnter() override;
    void onExit() override;

private:
    void reregister();

    bool m_touchEnabled = false;
    bool m_registered = false;
    Touch::DispatchMode m_touchMode = Touch::DispatchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

class LayerColor : public Layer {
public:
    [[nodiscard]] static LayerColor* create();
    [[nodiscard]] static LayerColor* create(const Color4B& color);
    [[nodiscard]] static LayerColor* create(const Color4B& color, float width, float height);
    [[nodiscard]] bool init() override;
    [[nodiscard]] virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;
};

}  // namespace tvo
