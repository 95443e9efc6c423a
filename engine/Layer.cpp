/*
 * Keeps a layer's touch registration in step with its running state and its touch flag. Enabling
 * touch on a layer that is not running only stores the flag, and onEnter() registers it later;
 * onExit() withdraws it. Mode, priority and swallowing are handed over at registration, so
 * changing one on a registered layer removes and adds it again. The coloured variant adds a single
 * solid rectangle covering its content size.
 */
#include "engine/Layer.h"

#include "engine/Director.h"

namespace tvo {

Layer::Layer() {
    m_anchor = Vec2(0.5f, 0.5f);
    m_ignoreAnchor = true;
}

// Covers a layer destroyed while still registered, so the dispatcher is not left with a pointer to
// it.
Layer::~Layer() {
    if (m_registered) unregisterFromTouchDispatcher();
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterFromTouchDispatcher();
}

// An unregistered layer needs nothing here, as the next registration reads the stored settings.
void Layer::reregister() {
    if (m_registered) {
        unregisterFromTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (m_touchMode == mode) return;
    m_touchMode = mode;
    reregister();
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    reregister();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    reregister();
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (m_touchMode == Touch::DispatchMode::AllAtOnce)
        d->addStandardDelegate(this, m_touchPriority);
    else
        d->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    m_registered = true;
}

// Removes both delegate roles whatever the mode, because setTouchMode() has already stored the new
// mode when this runs and the old role would otherwise stay behind. The casts choose the matching
// removeDelegate() overload.
void Layer::unregisterFromTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    d->removeDelegate(static_cast<StandardTouchDelegate*>(this));
    d->removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    m_registered = false;
}

void Layer::onEnter() {
    if (m_touchEnabled) registerWithTouchDispatcher();
    Node::onEnter();
}

void Layer::onExit() {
    if (m_registered) unregisterFromTouchDispatcher();
    Node::onExit();
}

// ---- LayerColor ----

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleasedWith<LayerColor>(
        [&](LayerColor& layer) { return layer.initWithColor(color, width, height); });
}

bool LayerColor::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B{0, 0, 0, 0}, win.width, win.height);
}

// Alpha becomes the node's opacity, apart from the colour: {255, 0, 0, 128} gives red with opacity
// 128.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    m_color = Color3B{color.r, color.g, color.b};
    m_opacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    drawSolid(list, world, Rect(0, 0, m_contentSize.width, m_contentSize.height), m_color, displayedOpacity);
}

}  // namespace tvo
